// What the game needs of the two rewarded-video providers. They differ in how readiness is learnt:
//
// ZoneVideoService (AdColony's kind): the provider loads its placements by itself and pushes the
//   availability of each through onVideoAvailability; show(name) plays one; a played video reports
//   onVideoStarted, then onVideoReward (success false when the player closed it early), then
//   onVideoFinished.
//
// CachedVideoService (AdMob's kind): the game asks load(name) for each placement; the provider
//   reports onVideoLoaded or onVideoLoadFailed; isAvailable(name) is the provider's own answer;
//   show(name) plays it: onVideoWillPresent, then onVideoWillDismiss and onVideoDidDismiss when the
//   player leaves it (whether or not it played to the end).
//
// Both: every listener call happens on the main thread; a provider may never answer (no fill, a
// video that never ends) and the game must stay playable. setListener(nullptr) detaches.
#pragma once

#include <string>

namespace eng {

struct ZoneVideoInfo {
    std::string name;    // the placement name the game uses ("VideoRevive")
    std::string zoneId;  // the provider's own id for it
};

class ZoneVideoListener {
public:
    virtual ~ZoneVideoListener() = default;
    virtual void onVideoAvailability(const ZoneVideoInfo& info, bool available) = 0;
    virtual void onVideoReward(const ZoneVideoInfo& info, const std::string& currencyName, int amount,
                               bool success) = 0;
    virtual void onVideoStarted(const ZoneVideoInfo& info) = 0;
    virtual void onVideoFinished(const ZoneVideoInfo& info) = 0;
};

class ZoneVideoService {
public:
    virtual ~ZoneVideoService() = default;
    virtual void setListener(ZoneVideoListener* listener) = 0;
    virtual void start() = 0;
    // The provider starts loading this placement (availability follows through the listener).
    virtual void registerPlacement(const std::string& name) = 0;
    virtual void show(const std::string& name) = 0;
};

class CachedVideoListener {
public:
    virtual ~CachedVideoListener() = default;
    virtual void onVideoLoaded(const std::string& name) = 0;
    virtual void onVideoLoadFailed(const std::string& name, const std::string& message) = 0;
    virtual void onVideoWillPresent(const std::string& name) = 0;
    virtual void onVideoDidDismiss(const std::string& name) = 0;
    virtual void onVideoWillDismiss(const std::string& name) = 0;
    virtual void onVideoWillLeaveApplication(const std::string& name) = 0;
};

class CachedVideoService {
public:
    virtual ~CachedVideoService() = default;
    virtual void setListener(CachedVideoListener* listener) = 0;
    virtual void start() = 0;
    virtual void load(const std::string& name) = 0;
    virtual bool isAvailable(const std::string& name) const = 0;
    virtual void show(const std::string& name) = 0;
};

}  // namespace eng
