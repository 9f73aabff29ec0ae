/*
 * Picks a provider for a video kind, checks that its placement is ready, silences the game and
 * hands over to that provider's handler. The outcome comes back through the handler's callbacks
 * into onVideoFinished and onVideoRewarded, which pass it to the screen's slots. init must run
 * before a video is shown, because it sets up the handlers and connects those callbacks.
 */
#include "services/AdManager.h"

#include "app/GameSound.h"
#include "engine/core/Log.h"

namespace {
AdManager* gInstance = nullptr;
}

AdManager* AdManager::instance() {
    if (!gInstance) gInstance = new AdManager();
    return gInstance;
}

void AdManager::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

AdManager::AdManager() : mAdmobHandler(AdmobHandler::create()), mAdColonyHandler(AdColonyHandler::create()) {
    // Borrowed pointers: the RefPtr members keep the handlers alive.
    mHandlers = {mAdmobHandler.get(), mAdColonyHandler.get()};
}

AdManager::~AdManager() = default;

void AdManager::init() {
    mAdmobHandler->setup();
    mAdColonyHandler->setup();
    for (AdHandler* handler : mHandlers) {
        handler->setVideoFinishedCallback([this](bool flag) { onVideoFinished(flag); });
        handler->setVideoRewardedCallback([this](bool flag) { onVideoRewarded(flag); });
    }
}

AdHandler* AdManager::getAdHandler(Provider provider) const {
    switch (provider) {
        case Provider::AdMob:
            return mAdmobHandler.get();
        case Provider::AdColony:
            return mAdColonyHandler.get();
        default:
            return nullptr;
    }
}

bool AdManager::isVideoReady(Provider provider, int kind) const {
    AdHandler* handler = getAdHandler(provider);
    return handler && handler->isAdReady(kind);
}

AdManager::Provider AdManager::findDefaultVideoProvider(int kind) const {
    for (Provider provider : mProviderPreference)
        if (isVideoReady(provider, kind)) return provider;
    // With nothing ready the answer is still AdMob, and showVideoAd then returns false at its own
    // ready check. If only AdColony has kind 100 ready, the loop passes over AdMob and returns
    // AdColony.
    return Provider::AdMob;
}

bool AdManager::showVideoAd(int kind, Provider provider) {
    if (provider == Provider::Auto) provider = findDefaultVideoProvider(kind);
    AdHandler* handler = getAdHandler(provider);
    if (!handler) {
        ENG_LOGW("showVideoAd: video=%d uknown provider=%d", kind, static_cast<int>(provider));
        return false;
    }
    std::string name = handler->getAdName(kind);
    if (name.empty()) {
        ENG_LOGW("showVideoAd: video=%d not register. provider=%d", kind, static_cast<int>(provider));
        return false;
    }
    ENG_LOGD("Trying to play: ad=%s (%d) provider=%d", name.c_str(), kind, static_cast<int>(provider));
    return showVideoAd(name, provider);
}

bool AdManager::showVideoAd(const std::string& name, Provider provider) {
    // Auto is not resolved here: it has no handler, so the call returns false.
    AdHandler* handler = getAdHandler(provider);
    if (!handler) {
        ENG_LOGW("showVideoAd: no handler. provider=%d", static_cast<int>(provider));
        return false;
    }
    bool ready = handler->isAdReady(name);
    ENG_LOGD("ShowVideoAd: %s isReady=%d", name.c_str(), ready ? 1 : 0);
    if (!ready) return false;
    // Paused only after the ready check, since it is onVideoFinished that resumes the sound.
    GameSound::pause();
    handler->showVideo(name);
    return true;
}

void AdManager::onVideoRewarded(bool flag) {
    // Run from a copy, as the callback may install a new one in this slot while it runs.
    Callback callback = mRewardedCallback;
    if (callback) callback(flag);
}

void AdManager::onVideoFinished(bool flag) {
    // Resumed even when no screen has installed a callback.
    GameSound::resume();
    Callback callback = mFinishedCallback;
    if (callback) callback(flag);
}
