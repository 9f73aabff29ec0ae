/*
 * Connects the platform's zone video service to the game's ad callbacks. setup() registers the ad
 * names and subscribes to the service, whose events then update readiness or run the reward and
 * finish callbacks. Where the platform has no such service, showing a video does nothing.
 */
#include "services/AdColonyHandler.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "services/AdManager.h"

// The handler is autoreleased, so a caller that wants to keep it must retain it.
AdColonyHandler* AdColonyHandler::create() {
    auto* handler = new AdColonyHandler();
    handler->autorelease();
    return handler;
}

AdColonyHandler::~AdColonyHandler() {
    // The service holds a plain pointer to this handler, which must be cleared before the object
    // is gone.
    if (eng::ZoneVideoService* service = eng::Services::instance().zoneVideo()) service->setListener(nullptr);
}

std::string AdColonyHandler::describe(const eng::ZoneVideoInfo& info) {
    return "name=" + info.name + " zone=" + info.zoneId;
}

void AdColonyHandler::setup() {
    addAd(AdManager::VideoRevive, "VideoRevive");
    eng::ZoneVideoService* service = eng::Services::instance().zoneVideo();
    if (!service) {
        ENG_LOGW("AdColonyHandler: no video service on this platform");
        return;
    }
    service->start();
    // Set before the placements are registered, so an availability change reported during
    // registration can already arrive.
    service->setListener(this);
    for (const std::string& name : getAdNameList()) service->registerPlacement(name);
}

void AdColonyHandler::showVideo(const std::string& name) {
    ENG_LOGD("Try to show Adcolony video: %s", name.c_str());
    if (eng::ZoneVideoService* service = eng::Services::instance().zoneVideo()) service->show(name);
}

void AdColonyHandler::onAdColonyChange(const eng::ZoneVideoInfo& info, bool available) {
    setAdReady(info.name, available);
}

void AdColonyHandler::onAdColonyReward(const eng::ZoneVideoInfo& info, const std::string& currencyName,
                                       int amount, bool success) {
    ENG_LOGD("onAdColonyReward: %s amount=%d success=%d", describe(info).c_str(), amount, success ? 1 : 0);
    // Calls a copy, so the callback may replace the stored one without destroying the function
    // that is running.
    Callback rewarded = mRewardedCallback;
    if (rewarded) rewarded(success);
}

void AdColonyHandler::onAdColonyStarted(const eng::ZoneVideoInfo& info) {
    ENG_LOGD("onAdColonyStarted: %s", describe(info).c_str());
}

void AdColonyHandler::onAdColonyFinished(const eng::ZoneVideoInfo& info) {
    ENG_LOGD("onAdColonyFinished: %s", describe(info).c_str());
    Callback finished = mFinishedCallback;
    if (finished) finished(true);
}
