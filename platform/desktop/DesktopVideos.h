// The desktop's two rewarded-video providers. A "video" is a full-screen overlay with the
// provider's name, a countdown ("Reward in 5 s") and a close button; once the countdown has run
// out the reward is earned and the button reads "Close". Closing early earns nothing (AdColony's
// kind reports success false; AdMob's kind has no such report: the game counts every dismissal).
//
// Readiness comes after a load delay; a provider configured without fill never becomes ready, so
// the game's "no video" paths can be tried. Settings: "desktopVideos" in "json/services.json"
// ({"countdownSeconds": 5, "loadDelaySeconds": 2, "admobFill": true, "adcolonyFill": true}); the
// environment variable ZIGWALK_VIDEO_FILL ("none", "admob", "adcolony", "both") overrides the fill.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/services/VideoAdService.h"
#include "platform/desktop/DesktopOverlay.h"

namespace eng {

namespace ui {
class Button;
class Text;
}  // namespace ui

struct DesktopVideoSettings {
    float countdownSeconds = 5.f;
    float loadDelaySeconds = 2.f;
    bool admobFill = true;
    bool adcolonyFill = true;
    // From json/services.json and the environment.
    static DesktopVideoSettings load();
};

// One video on screen: the countdown, the close button; `done(completed)` runs once when closed
// (or when the screen under it goes away: not completed).
class VideoOverlayPlayer {
public:
    static constexpr const char* kTitle = "Rewarded video";
    static constexpr const char* kInfo = "Watch it to the end to earn\nthe reward you chose";
    static constexpr const char* kEarned = "Reward earned!";
    static constexpr const char* kDoneHint = "Close the video to collect it";
    ~VideoOverlayPlayer();
    bool play(const std::string& provider, const std::string& placement, float seconds,
              std::function<void(bool completed)> done);
    bool isPlaying() const { return static_cast<bool>(mDone); }
    // The close button, as a player would press it.
    void pressClose();
    float remaining() const { return mRemaining; }

private:
    void tick(float dt);
    void finish(bool completed);
    RefPtr<DesktopOverlay> mOverlay;
    ui::Text* mCountdown = nullptr;
    ui::Text* mHint = nullptr;
    LayerColor* mProgress = nullptr;
    float mDuration = 0.f;
    ui::Button* mClose = nullptr;
    float mRemaining = 0.f;
    std::function<void(bool)> mDone;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// Calls fn after `seconds` of frames (the director's scheduler), unless `alive` expired.
void runAfterSeconds(float seconds, std::weak_ptr<int> alive, std::function<void()> fn);

class DesktopCachedVideo : public CachedVideoService {
public:
    explicit DesktopCachedVideo(const DesktopVideoSettings& settings) : mSettings(settings) {}
    void setListener(CachedVideoListener* listener) override { mListener = listener; }
    void start() override {}
    void load(const std::string& name) override;
    bool isAvailable(const std::string& name) const override;
    void show(const std::string& name) override;
    VideoOverlayPlayer& player() { return mPlayer; }

private:
    DesktopVideoSettings mSettings;
    CachedVideoListener* mListener = nullptr;
    std::map<std::string, bool> mLoaded;
    std::string mPendingShow;  // asked for while reloading
    VideoOverlayPlayer mPlayer;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

class DesktopZoneVideo : public ZoneVideoService {
public:
    explicit DesktopZoneVideo(const DesktopVideoSettings& settings) : mSettings(settings) {}
    void setListener(ZoneVideoListener* listener) override { mListener = listener; }
    void start() override {}
    void registerPlacement(const std::string& name) override;
    void show(const std::string& name) override;
    VideoOverlayPlayer& player() { return mPlayer; }

private:
    void load(const std::string& name);
    DesktopVideoSettings mSettings;
    ZoneVideoListener* mListener = nullptr;
    std::map<std::string, bool> mAvailable;
    VideoOverlayPlayer mPlayer;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
