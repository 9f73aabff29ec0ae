// The desktop's rating prompt: an overlay "Enjoying Zigwalk?" with "Rate now" (opens the store page
// through Services::openURL, only http/https), "Later" and "No, thanks". Its rules, unless forced:
// not after the player rated or declined (remembered in the key-value store), at most once per
// run of the application, and only after kMinEvents significant events (1: the first time asked).
// The store page is "storePageURL" of "json/services.json".
#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/services/RatingPromptService.h"
#include "platform/desktop/DesktopOverlay.h"

namespace eng {

class DesktopRatingPrompt : public RatingPromptService {
public:
    static constexpr int kMinEvents = 1;
    static constexpr const char* kOverlayName = "ratePromptOverlay";
    static constexpr const char* kKeyDone = "services.ratePrompt.done";  // 1 rated, 2 declined

    DesktopRatingPrompt();
    ~DesktopRatingPrompt() override;
    void setListener(RatingPromptListener* listener) override { mListener = listener; }
    void start() override {}
    void showPrompt(bool force) override;
    void addUserEvent() override { ++mEvents; }

    bool isOpen() const;
    void pressRate();
    void pressLater();
    void pressDecline();
    const std::string& storePageURL() const { return mStoreUrl; }

private:
    void close();
    void loadStorePage();
    RatingPromptListener* mListener = nullptr;
    std::string mStoreUrl;
    int mEvents = 0;
    bool mShownThisRun = false;
    RefPtr<DesktopOverlay> mOverlay;
};

}  // namespace eng
