/*
 * Connects the cached video service to the handler's ready table and callbacks: setup registers
 * the placement and asks for a load, a load notice marks the placement ready, and a dismissal
 * fires both callbacks. The service is looked up anew on each use and may be null, in which case
 * nothing is loaded or shown. The remaining notices are only logged.
 */
#include "services/AdmobHandler.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "services/AdManager.h"

AdmobHandler* AdmobHandler::create() {
    auto* handler = new AdmobHandler();
    handler->autorelease();
    return handler;
}

AdmobHandler::~AdmobHandler() {
    // Unhooks the listener, or the service would be left with a pointer to a destroyed handler.
    if (eng::CachedVideoService* service = eng::Services::instance().cachedVideo())
        service->setListener(nullptr);
}

void AdmobHandler::setup() {
    eng::CachedVideoService* service = eng::Services::instance().cachedVideo();
    if (!service) {
        ENG_LOGW("AdmobHandler: no video service on this platform");
        // Registered even without a service, so that a request for the kind finds a name and ends
        // at the ready check.
        addAd(AdManager::VideoRevive, "VideoInter");
        return;
    }
    service->start();
    // Set before the loads below, so that their results reach this handler.
    service->setListener(this);
    addAd(AdManager::VideoRevive, "VideoInter");
    for (const std::string& name : getAdNameList()) {
        service->load(name);
        ENG_LOGD("AdmobHandler: name=%s isOkay=%d", name.c_str(), service->isAvailable(name) ? 1 : 0);
    }
}

void AdmobHandler::showVideo(const std::string& name) {
    eng::CachedVideoService* service = eng::Services::instance().cachedVideo();
    if (!service) {
        ENG_LOGW("AdmobHandler: name=[%s] not available", name.c_str());
        return;
    }
    // Only a warning: show is called either way.
    if (!service->isAvailable(name)) ENG_LOGW("AdmobHandler: name=[%s] not available", name.c_str());
    service->show(name);
}

void AdmobHandler::adViewDidReceiveAd(const std::string& name) {
    ENG_LOGD("AdmobHandler: adViewDidReceiveAd is called. name:[%s]", name.c_str());
    setAdReady(name, true);
}

void AdmobHandler::adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message) {
    ENG_LOGD("AdmobHandler: adViewDidFailToReceiveAdWithError is called. name:%s msg:%s\n", name.c_str(),
             message.c_str());
}

void AdmobHandler::adViewWillPresentScreen(const std::string& name) {
    ENG_LOGD("AdmobHandler: adViewWillPresentScreen is called. name:%s\n", name.c_str());
}

void AdmobHandler::adViewDidDismissScreen(const std::string& name) {
    ENG_LOGD("AdmobHandler: adViewDidDismissScreen: %s", name.c_str());
    // Copies: a callback may replace the handler's callbacks.
    Callback finished = mFinishedCallback;
    Callback rewarded = mRewardedCallback;
    // AdManager's lambdas read its slots when they run, so if the finished callback replaces the
    // manager's rewarded slot, the new callback gets the reward.
    if (finished) finished(true);
    if (rewarded) rewarded(true);
}

void AdmobHandler::adViewWillDismissScreen(const std::string& name) {
    ENG_LOGD("AdmobHandler: adViewWillDismissScreen is called. name:%s\n", name.c_str());
}

void AdmobHandler::adViewWillLeaveApplication(const std::string& name) {
    ENG_LOGD("AdmobHandler: adViewWillLeaveApplication is called. name:%s\n", name.c_str());
}
