#include "services/UpdateChecker.h"

#include <rapidjson/document.h>

#include <cstdio>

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

eng::Node* findDescendant(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findDescendant(child, name)) return found;
    return nullptr;
}
}  // namespace

UpdateChecker* UpdateChecker::instance() {
    if (!gInstance) gInstance = new UpdateChecker();
    return gInstance;
}

void UpdateChecker::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

UpdateChecker::UpdateChecker()
    : mCheckURL(configuredCheckURL()), mClientVersion(AppHelper::getBuildNumber()) {}

std::string UpdateChecker::configuredCheckURL() {
    const std::string server = GameConfig::instance()->getServerURL();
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
    mPending = true;
    std::weak_ptr<int> alive = mAlive;
    http->send(request, [this, alive](const eng::HttpResponse& response) {
        if (alive.expired()) return;
        onHttpRequestCompleted(response);
    });
}

void UpdateChecker::onHttpRequestCompleted(const eng::HttpResponse& response) {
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
    mLatestVersion = kelvane::JSONHelper::getInt(doc, "latest", 0);
    mRequiredVersion = kelvane::JSONHelper::getInt(doc, "required", 0);
    mDownloadLink = kelvane::JSONHelper::getString(doc, "link", "");
    std::vector<std::string> notes;
    kelvane::JSONHelper::getJsonStrArray(doc, "note", notes);
    mMessage.clear();
    for (size_t i = 0; i < notes.size(); ++i) {
        if (i) mMessage += "\n";
        mMessage += notes[i];
    }
    return true;
}

void UpdateChecker::handleCheckVersion() {
    mChecked = true;
    if (mClientVersion < mLatestVersion) showPopup(mClientVersion < mRequiredVersion);
}

void UpdateChecker::showPopup(bool forced) {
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
    eng::Node* panel = findDescendant(root, "mainPanel");
    if (!panel) {
        ENG_LOGE("UpdateChecker: mainPanel is null");
        return;
    }
    if (auto* message = dynamic_cast<eng::ui::Text*>(findDescendant(panel, "messageText")))
        message->setString(mMessage);
    if (auto* close = dynamic_cast<eng::ui::Button*>(findDescendant(panel, "closeButton"))) {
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
    if (auto* update = dynamic_cast<eng::ui::Button*>(findDescendant(panel, "updateButton"))) {
        update->addClickEventListener([this](eng::Ref*) {
            GameSound::playSound(GameSound::Sound::ButtonClick);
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
    mPopup->removeFromParent();
    mPopup = nullptr;
}

std::string UpdateChecker::info() const {
    char head[96];
    std::snprintf(head, sizeof head, "clientVer=%d latestVer=%d\n", mClientVersion, mLatestVersion);
    return std::string(head) + "CheckURL\t\t: " + mCheckURL + "\n" + "DownloadURL  : " + mDownloadLink +
           "\n" + "GUI\t\t\t: " + mGUIFile + "\n" + "Message      : " + mMessage + "\n";
}
