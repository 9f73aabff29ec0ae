// Asks the version-information endpoint of the game's server ("/v1/version" under the "serverURL" of
// the game configuration, see GameConfig) for the latest and the lowest allowed build, and shows the update
// notice (its GUI file, given by the main screen: "UpdateNoticeLayer.csb") when this build is older: optional
// with a close button, forced without one. The answer is a JSON object {"latest": int, "required": int,
// "link": text, "note": [text]}; no answer, a failed one, a bad one or one without a link shows nothing and
// the next startChecking() asks again. Once an answer was evaluated, startChecking() does nothing. With no
// server configured there is no check URL and startChecking() sends nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/services/HttpClient.h"

namespace eng::ui {
class Text;
}

class UpdateChecker {
public:
    static constexpr const char* kVersionPath = "/v1/version";
    // Answers above this size are refused (a version document is a few hundred bytes).
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;
    // The notice shows at most this much of the release notes; what is cut ends in kCutMark. The
    // notice also cuts what does not fit its text area.
    static constexpr int kMaxMessageLines = 8;
    static constexpr size_t kMaxMessageBytes = 600;
    static constexpr const char* kCutMark = "\u2026";
    static constexpr long kConnectTimeoutMs = 5000;
    static constexpr long kTotalTimeoutMs = 10000;

    static UpdateChecker* instance();
    static void destroyInstance();

    void setGUIFile(const std::string& file) { mGUIFile = file; }
    const std::string& getGUIFile() const { return mGUIFile; }
    void setCheckURL(const std::string& url) { mCheckURL = url; }
    const std::string& getCheckURL() const { return mCheckURL; }
    void setTimeouts(long connectMs, long totalMs) {
        mConnectTimeoutMs = connectMs;
        mTotalTimeoutMs = totalMs;
    }

    void startChecking();
    void sendRequest();
    void onHttpRequestCompleted(const eng::HttpResponse& response);
    // false (nothing changed) when the text is not a JSON object.
    bool parseResponse(const std::string& text);
    void handleCheckVersion();
    void showPopup(bool forced);
    void setupButtonListener(eng::Node* root, bool forced);
    // Touches stop at the notice; the back key closes an optional one.
    void makeModal(eng::Node* popup, bool forced);
    void gotoDownloadLink();
    void closePopupDialog();
    std::string info() const;

    int getClientVersion() const { return mClientVersion; }
    void setClientVersion(int build) { mClientVersion = build; }
    int getLatestVersion() const { return mLatestVersion; }
    int getRequiredVersion() const { return mRequiredVersion; }
    const std::string& getDownloadLink() const { return mDownloadLink; }
    const std::string& getMessage() const { return mMessage; }
    eng::Node* getPopup() const { return mPopup.get(); }
    bool isChecked() const { return mChecked; }
    bool isRequestPending() const { return mPending; }

    // The configured server's version address, empty when no server is configured.
    static std::string configuredCheckURL();
    // The joined notes cut to kMaxMessageLines lines and kMaxMessageBytes bytes (at a character),
    // ending in kCutMark when something was cut.
    static std::string boundMessage(const std::string& text);

private:
    UpdateChecker();
    // Cuts the shown message until it fits the text's area (one log line when it had to).
    void fitMessage(eng::ui::Text* text);

    std::string mGUIFile;
    std::string mCheckURL;
    int mClientVersion = 0;
    int mLatestVersion = 0;
    int mRequiredVersion = 0;
    std::string mDownloadLink;
    std::string mMessage;
    eng::RefPtr<eng::Node> mPopup;
    bool mChecked = false;
    bool mPending = false;
    long mConnectTimeoutMs = kConnectTimeoutMs;
    long mTotalTimeoutMs = kTotalTimeoutMs;
    // Answers to a checker that is gone (tests destroy it) are dropped.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
