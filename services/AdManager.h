// The single entry point for rewarded videos. Two providers hide behind it (AdMob and AdColony,
// each wrapped by its AdHandler); a screen installs the rewarded and finished callbacks right
// before showVideoAd and reacts to them. showVideoAd returning false means no video now.
//
// The callbacks are single slots, kept until the next screen replaces them: a screen that goes
// away while a video may still answer must replace them (for example with empty callbacks).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "services/AdColonyHandler.h"
#include "services/AdmobHandler.h"

class AdManager {
public:
    enum VideoAd : int {
        VideoRevive = 100,
    };
    enum class Provider : int {
        Auto = 0,
        AdMob = 1,
        AdColony = 2,
    };
    using Callback = std::function<void(bool)>;

    static AdManager* instance();
    static void destroyInstance();

    void init();
    void setVideoRewardedCallback(const Callback& cb) { mRewardedCallback = cb; }
    void setVideoFinishedCallback(const Callback& cb) { mFinishedCallback = cb; }

    bool showVideoAd(int kind, Provider provider = Provider::Auto);
    bool showVideoAd(const std::string& name, Provider provider);

    AdHandler* getAdHandler(Provider provider) const;
    bool isVideoReady(Provider provider, int kind) const;
    Provider findDefaultVideoProvider(int kind) const;

    Provider getVideoProvider() const { return mVideoProvider; }
    void setVideoProvider(Provider provider) { mVideoProvider = provider; }

    void onVideoRewarded(bool flag);
    void onVideoFinished(bool flag);

private:
    AdManager();
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    eng::RefPtr<AdmobHandler> mAdmobHandler;
    eng::RefPtr<AdColonyHandler> mAdColonyHandler;
    std::vector<AdHandler*> mHandlers;
    Callback mRewardedCallback;
    Callback mFinishedCallback;
    std::vector<Provider> mProviderPreference{Provider::AdMob, Provider::AdColony};
    Provider mVideoProvider = Provider::AdColony;
};
