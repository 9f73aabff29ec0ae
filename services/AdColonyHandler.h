// Rewarded videos of the AdColony kind (engine/services/VideoAdService.h, ZoneVideoService): the
// provider pushes each placement's availability; a played video reports its reward (success false
// when closed early) and then always finished(true).
#pragma once

#include "engine/services/VideoAdService.h"
#include "services/AdHandler.h"

class AdColonyHandler : public AdHandler, public eng::ZoneVideoListener {
public:
    static AdColonyHandler* create();
    ~AdColonyHandler() override;

    void setup() override;
    void showVideo(const std::string& name) override;
    void setVideoRewardedCallback(const Callback& cb) override { mRewardedCallback = cb; }
    void setVideoFinishedCallback(const Callback& cb) override { mFinishedCallback = cb; }

    void onAdColonyChange(const eng::ZoneVideoInfo& info, bool available);
    void onAdColonyReward(const eng::ZoneVideoInfo& info, const std::string& currencyName, int amount,
                          bool success);
    void onAdColonyStarted(const eng::ZoneVideoInfo& info);
    void onAdColonyFinished(const eng::ZoneVideoInfo& info);

    // eng::ZoneVideoListener, forwarded to the operations above.
    void onVideoAvailability(const eng::ZoneVideoInfo& info, bool available) override {
        onAdColonyChange(info, available);
    }
    void onVideoReward(const eng::ZoneVideoInfo& info, const std::string& currencyName, int amount,
                       bool success) override {
        onAdColonyReward(info, currencyName, amount, success);
    }
    void onVideoStarted(const eng::ZoneVideoInfo& info) override { onAdColonyStarted(info); }
    void onVideoFinished(const eng::ZoneVideoInfo& info) override { onAdColonyFinished(info); }

    // "name=<name> zone=<zone id>"
    static std::string describe(const eng::ZoneVideoInfo& info);

private:
    AdColonyHandler() = default;
    Callback mRewardedCallback;
    Callback mFinishedCallback;
};
