// Rewarded videos of the AdMob kind (engine/services/VideoAdService.h, CachedVideoService): the
// handler asks the provider to load each placement and learns readiness from onVideoLoaded. A
// dismissed video always counts as rewarded: finished(true) comes first, then rewarded(true).
#pragma once

#include "engine/services/VideoAdService.h"
#include "services/AdHandler.h"

class AdmobHandler : public AdHandler, public eng::CachedVideoListener {
public:
    static AdmobHandler* create();
    ~AdmobHandler() override;

    void setup() override;
    void showVideo(const std::string& name) override;
    void setVideoRewardedCallback(const Callback& cb) override { mRewardedCallback = cb; }
    void setVideoFinishedCallback(const Callback& cb) override { mFinishedCallback = cb; }

    // Provider notifications, under the names the provider's SDK gives them.
    void adViewDidReceiveAd(const std::string& name);
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message);
    void adViewWillPresentScreen(const std::string& name);
    void adViewDidDismissScreen(const std::string& name);
    void adViewWillDismissScreen(const std::string& name);
    void adViewWillLeaveApplication(const std::string& name);

    // eng::CachedVideoListener, forwarded to the operations above.
    void onVideoLoaded(const std::string& name) override { adViewDidReceiveAd(name); }
    void onVideoLoadFailed(const std::string& name, const std::string& message) override {
        adViewDidFailToReceiveAdWithError(name, message);
    }
    void onVideoWillPresent(const std::string& name) override { adViewWillPresentScreen(name); }
    void onVideoDidDismiss(const std::string& name) override { adViewDidDismissScreen(name); }
    void onVideoWillDismiss(const std::string& name) override { adViewWillDismissScreen(name); }
    void onVideoWillLeaveApplication(const std::string& name) override { adViewWillLeaveApplication(name); }

private:
    AdmobHandler() = default;
    Callback mRewardedCallback;
    Callback mFinishedCallback;
};
