/*
 * Fetches a small JSON version document, compares its build numbers with this client's and puts a
 * modal notice over the running scene when the client is older. Control runs from startChecking()
 * through sendRequest() to onHttpRequestCompleted(), which parses the answer and hands over to
 * handleCheckVersion() if there is a download link. mPending blocks a second check while a request
 * is out, and mChecked blocks further ones after an evaluation. The GUI file must be set before
 * the answer arrives, as showPopup() cannot build the notice without it.
 */
#include "services/UpdateChecker.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>

#include "app/GameSound.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "progression/GameConfig.h"
#include "services/AppHelper.h"
#include "util/JSONHelper.h"

namespace {
UpdateChecker* gInstance = nullptr;
// Above the screens and their dialogs.
constexpr int kPopupZOrder = 1000;
}  // namespace

UpdateChecker* UpdateChecker::instance() {
    if (!gInstance) gInstance = new UpdateChecker();
    return gInstance;
}

void UpdateChecker::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

// Address and build number are read once, at the first instance() call; later changes go through
// the setters.
UpdateChecker::UpdateChecker()
    : mCheckURL(configuredCheckURL()), mClientVersion(AppHelper::getBuildNumber()) {}

std::string UpdateChecker::configuredCheckURL() {
    const std::string server = GameConfig::instance()->getServerURL();
    // Without the empty test the result would be the bare path, which startChecking() would take
    // for a configured address.
    return server.empty() ? std::string() : server + kVersionPath;
}

void UpdateChecker::startChecking() {
    if (mChecked || mPending) return;
    // No server configured: the game plays offline and asks nobody.
    if (mCheckURL.empty()) return;
    sendRequest();
}

void UpdateChecker::sendRequest() {
    eng::HttpClient* http = eng::Services::instance().http();
    // This return and the next come before mPending is set, so a later startChecking() can try
    // again.
    if (!http) {
        ENG_LOGW("UpdateChecker: no HTTP client on this platform");
        return;
    }
    if (!eng::isWebUrl(mCheckURL)) {
        ENG_LOGW("UpdateChecker: the check URL is not http or https: [%s]", mCheckURL.c_str());
        return;
    }
    eng::HttpRequest request;
    request.url = mCheckURL;
    request.tag = "Get the version info";
    request.maxBodyBytes = kMaxAnswerBytes;
    request.connectTimeoutMs = mConnectTimeoutMs;
    request.totalTimeoutMs = mTotalTimeoutMs;
    // Set before send(), so that an answer delivered during the call can clear it and is not
    // overwritten afterwards.
    mPending = true;
    std::weak_ptr<int> alive = mAlive;
    http->send(request, [this, alive](const eng::HttpResponse& response) {
        // mAlive goes away with the checker, so this test has to come before anything that uses
        // the captured this.
        if (alive.expired()) return;
        onHttpRequestCompleted(response);
    });
}

void UpdateChecker::onHttpRequestCompleted(const eng::HttpResponse& response) {
    // Cleared before the early returns below, so a failed request or a status such as 404 leaves
    // the way open for another check.
    mPending = false;
    if (!response.succeeded) {
        ENG_LOGW("UpdateChecker: request failed: %s", response.error.c_str());
        return;
    }
    ENG_LOGD("response returned status=%ld", response.statusCode);
    if (response.statusCode < 200 || response.statusCode > 299) return;
    parseResponse(response.body);
    ENG_LOGD("Result: %s\n", info().c_str());
    if (!mDownloadLink.empty()) {
        handleCheckVersion();
    } else {
        ENG_LOGW("UpdateChecker: missing the download URL");
    }
}

bool UpdateChecker::parseResponse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        ENG_LOGW("parseResponse: %d", static_cast<int>(doc.GetParseError()));
        return false;
    }
    if (!doc.IsObject()) {
        ENG_LOGW("parseResponse: the answer is not a JSON object");
        return false;
    }
    // A missing number counts as 0, so an answer without "latest" brings up no notice for a build
    // of 0 or more.
    mLatestVersion = kelvane::JSONHelper::getInt(doc, "latest", 0);
    mRequiredVersion = kelvane::JSONHelper::getInt(doc, "required", 0);
    mDownloadLink = kelvane::JSONHelper::getString(doc, "link", "");
    std::vector<std::string> notes;
    kelvane::JSONHelper::getJsonStrArray(doc, "note", notes);
    std::string joined;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (i) joined += "\n";
        joined += notes[i];
        if (joined.size() > kMaxMessageBytes) break;  // the rest would be cut anyway
    }
    mMessage = boundMessage(joined);
    return true;
}

namespace {

// Where a cut at `at` (or before it) leaves whole UTF-8 characters.
size_t characterBoundary(const std::string& text, size_t at) {
    // For "aé" (bytes 61 C3 A9) a cut at 2 lands on A9, a continuation byte, and moves back to 1,
    // which leaves "a".
    if (at >= text.size()) return text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::string UpdateChecker::boundMessage(const std::string& text) {
    size_t end = text.size();
    // Counting starts at one because text without a newline is one line. With a limit of 8, the
    // eighth newline raises the count to 9 and the text ends just before it, so eight lines stay.
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && ++lines > kMaxMessageLines) {
            end = i;
            break;
        }
    }
    // The limit covers the notes alone; the cut mark is added on top of it.
    if (end > kMaxMessageBytes) end = characterBoundary(text, kMaxMessageBytes);
    if (end == text.size()) return text;
    return text.substr(0, end) + kCutMark;
}

void UpdateChecker::fitMessage(eng::ui::Text* text) {
    const float room = text->getContentSize().height;
    // A text area without a height sets no limit, so the message is left whole.
    if (room <= 0.f || text->getTextSize().height <= room) return;
    // Whole lines go first, then the last one is cut (found by halving).
    std::string message = mMessage;
    // Drop the mark boundMessage() may have added, since each trial below appends its own.
    if (message.size() >= std::strlen(kCutMark) &&
        message.compare(message.size() - std::strlen(kCutMark), std::string::npos, kCutMark) == 0)
        message.resize(message.size() - std::strlen(kCutMark));
    // Measuring means really setting the text, so each trial changes what the widget holds.
    auto fits = [&](const std::string& shown) {
        text->setString(shown + kCutMark);
        return text->getTextSize().height <= room;
    };
    for (size_t newline; (newline = message.rfind('\n')) != std::string::npos && !fits(message);)
        message.resize(newline);
    if (!fits(message)) {
        // Searches for the longest prefix that fits. The middle is rounded up so that low = middle
        // makes progress: with low 3 and high 4 it tries 4, whereas rounding down would try 3 for
        // ever.
        size_t low = 0, high = message.size();
        while (low < high) {
            const size_t middle = (low + high + 1) / 2;
            if (fits(message.substr(0, characterBoundary(message, middle))))
                low = middle;
            else
                high = middle - 1;
        }
        // low may point into the middle of a character, as the trials measured the text cut at the
        // boundary before it.
        message.resize(characterBoundary(message, low));
    }
    // The last trial may have been one that did not fit, so the chosen text is set again.
    text->setString(message + kCutMark);
    ENG_LOGI("UpdateChecker: the release notes were cut to fit the notice");
}

void UpdateChecker::handleCheckVersion() {
    mChecked = true;
    // With latest 12 and required 11, build 10 gets a forced notice, build 11 an optional one and
    // build 12 none.
    if (mClientVersion < mLatestVersion) showPopup(mClientVersion < mRequiredVersion);
}

void UpdateChecker::showPopup(bool forced) {
    // Removes an earlier notice first, so two are not stacked.
    closePopupDialog();
    eng::Node* popup = mGUIFile.empty() ? nullptr : eng::SceneLoader::createNode(mGUIFile);
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!popup || !scene) {
        ENG_LOGE("UpdateChecker: fail to load the popup gui");
        return;
    }
    eng::SceneLoader::fitToSize(popup, eng::Director::instance().getVisibleSize());
    scene->addChild(popup, kPopupZOrder);
    mPopup = popup;
    makeModal(popup, forced);
    setupButtonListener(popup, forced);
}

void UpdateChecker::makeModal(eng::Node* popup, bool forced) {
    eng::EventDispatcher* dispatcher = eng::Director::instance().getEventDispatcher();
    if (!dispatcher) return;
    // The screen below is out of reach while the notice is up (a forced one must be answered).
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, popup);
    // The back key closes an optional notice and does nothing to a forced one.
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this, forced](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::Back) return;
        // Stopped before the forced test, so the key does not reach the screen below in either
        // case.
        event->stopPropagation();
        if (!forced) closePopupDialog();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, popup);
}

void UpdateChecker::setupButtonListener(eng::Node* root, bool forced) {
    if (!root) {
        ENG_LOGE("UpdateChecker: rootNode is null");
        return;
    }
    eng::Node* panel = root->findDescendantByName("mainPanel");
    if (!panel) {
        ENG_LOGE("UpdateChecker: mainPanel is null");
        return;
    }
    if (auto* message = dynamic_cast<eng::ui::Text*>(panel->findDescendantByName("messageText"))) {
        message->setString(mMessage);
        fitMessage(message);
    }
    if (auto* close = dynamic_cast<eng::ui::Button*>(panel->findDescendantByName("closeButton"))) {
        if (forced) {
            close->setVisible(false);
            close->setEnabled(false);
        } else {
            close->addClickEventListener([this](eng::Ref*) {
                GameSound::playSound(GameSound::Sound::ButtonClick);
                closePopupDialog();
            });
        }
    }
    if (auto* update = dynamic_cast<eng::ui::Button*>(panel->findDescendantByName("updateButton"))) {
        update->addClickEventListener([this](eng::Ref*) {
            GameSound::playSound(GameSound::Sound::ButtonClick);
            // Open the link first, then close; this button dismisses a forced notice too.
            gotoDownloadLink();
            closePopupDialog();
        });
    }
}

void UpdateChecker::gotoDownloadLink() {
    ENG_LOGI("going to the download link: %s", mDownloadLink.c_str());
    eng::Services::instance().openURL(mDownloadLink);
}

void UpdateChecker::closePopupDialog() {
    if (!mPopup) return;
    // Kept until the end of the frame: this may run inside one of the popup's own buttons.
    mPopup->retain();
    mPopup->autorelease();
    // Removal and the reset below give up the scene's and this class's references, so the retain
    // and autorelease must come before them.
    mPopup->removeFromParent();
    mPopup = nullptr;
}

std::string UpdateChecker::info() const {
    char head[96];
    // Two ints of up to 11 characters and 22 fixed ones make 44, well within the buffer.
    std::snprintf(head, sizeof head, "clientVer=%d latestVer=%d\n", mClientVersion, mLatestVersion);
    return std::string(head) + "CheckURL\t\t: " + mCheckURL + "\n" + "DownloadURL  : " + mDownloadLink +
           "\n" + "GUI\t\t\t: " + mGUIFile + "\n" + "Message      : " + mMessage + "\n";
}
