#include "scenes/RewardedVideo.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "ui/ViewHelper.h"

bool RewardedVideo::showReviveVideo(std::function<void(bool rewarded)> done) {
    // No video service is wired in yet: every request fails, as with no video ready.
    ENG_LOGW("RewardedVideo: no video service; the revive video cannot start");
    return false;
}

void RewardedVideo::showFailAlert(eng::Node* parent) {
    if (!parent) return;
    eng::Director& director = eng::Director::instance();
    const float top = director.getVisibleOrigin().y + director.getVisibleSize().height;
    ViewHelper::showFadeAlert(parent, kFailText, top - 80.f, 15.f, eng::Color3B{49, 216, 212});
}
