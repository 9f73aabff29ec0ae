/*
 * Wraps the ad manager's video callbacks for one revive request at a time. showReviveVideo()
 * installs them before it starts the ad, isAvailable() asks AdMob and then AdColony, and forget()
 * puts empty functions in their place. A new request sets the callbacks again, so the latest
 * caller is the one to be answered.
 */
#include "scenes/RewardedVideo.h"

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "services/AdManager.h"
#include "ui/ViewHelper.h"

bool RewardedVideo::showReviveVideo(std::function<void()> rewarded) {
    AdManager* ads = AdManager::instance();
    // Shared by all copies of the callback, so a second report of an earned reward finds it true
    // and is dropped.
    auto granted = std::make_shared<bool>(false);
    ads->setVideoRewardedCallback([granted, rewarded](bool earned) {
        if (!earned) {
            ENG_LOGI("RewardedVideo: the video was closed before its reward");
            return;
        }
        if (*granted) return;
        *granted = true;
        if (rewarded) rewarded();
    });
    ads->setVideoFinishedCallback([](bool) {});
    return ads->showVideoAd(AdManager::VideoRevive, AdManager::Provider::Auto);
}

bool RewardedVideo::isAvailable() {
    AdManager* ads = AdManager::instance();
    return ads->isVideoReady(AdManager::Provider::AdMob, AdManager::VideoRevive) ||
           ads->isVideoReady(AdManager::Provider::AdColony, AdManager::VideoRevive);
}

void RewardedVideo::forget() {
    AdManager* ads = AdManager::instance();
    ads->setVideoRewardedCallback([](bool) {});
    ads->setVideoFinishedCallback([](bool) {});
}

void RewardedVideo::showFailAlert(eng::Node* parent) {
    if (!parent) return;
    eng::Director& director = eng::Director::instance();
    // With an origin of 0 and a height of 480, the alert stands at 400.
    const float top = director.getVisibleOrigin().y + director.getVisibleSize().height;
    ViewHelper::showFadeAlertOnBacking(parent, kFailText, top - 80.f, 15.f, eng::Color3B{49, 216, 212});
}
