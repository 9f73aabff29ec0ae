#include "platform/desktop/DesktopVideos.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/desktop/DesktopOverlay.h"

namespace eng {

namespace {

// Each delayed call has a key of its own on one shared target.
const int kTimerTarget = 0;

// The counter has no lock, so the keys stay unique only while calls come from one thread.
std::string nextTimerKey() {
    static unsigned long counter = 0;
    return "desktopServices." + std::to_string(++counter);
}

}  // namespace

// Values are layered: the struct's defaults, then the JSON file, then the environment variable. A
// missing or malformed file simply leaves the defaults in place.
DesktopVideoSettings DesktopVideoSettings::load() {
    DesktopVideoSettings settings;
    std::string text = FileUtils::instance().getStringFromFile("json/services.json");
    rapidjson::Document doc;
    if (!text.empty()) doc.Parse(text.c_str(), text.size());
    if (!text.empty() && !doc.HasParseError() && doc.IsObject()) {
        auto videos = doc.FindMember("desktopVideos");
        if (videos != doc.MemberEnd() && videos->value.IsObject()) {
            const rapidjson::Value& v = videos->value;
            // Out-of-range numbers fall back instead of being clamped: a countdown of 200 becomes
            // 5, while 0 and 120 are both accepted.
            auto number = [&v](const char* name, float fallback, float low, float high) {
                auto it = v.FindMember(name);
                if (it == v.MemberEnd() || !it->value.IsNumber()) return fallback;
                double d = it->value.GetDouble();
                return d >= low && d <= high ? static_cast<float>(d) : fallback;
            };
            auto flag = [&v](const char* name, bool fallback) {
                auto it = v.FindMember(name);
                return it != v.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
            };
            settings.countdownSeconds = number("countdownSeconds", settings.countdownSeconds, 0.f, 120.f);
            settings.loadDelaySeconds = number("loadDelaySeconds", settings.loadDelaySeconds, 0.f, 120.f);
            settings.admobFill = flag("admobFill", settings.admobFill);
            settings.adcolonyFill = flag("adcolonyFill", settings.adcolonyFill);
        }
    }
    if (const char* fill = std::getenv("ZIGWALK_VIDEO_FILL")) {
        if (!std::strcmp(fill, "none") || !std::strcmp(fill, "admob") || !std::strcmp(fill, "adcolony") ||
            !std::strcmp(fill, "both")) {
            // A recognised value sets both flags, so "admob" also turns the other provider off
            // whatever the JSON says. An unrecognised value changes neither.
            settings.admobFill = !std::strcmp(fill, "admob") || !std::strcmp(fill, "both");
            settings.adcolonyFill = !std::strcmp(fill, "adcolony") || !std::strcmp(fill, "both");
        } else {
            ENG_LOGW("ZIGWALK_VIDEO_FILL=%s: expected none, admob, adcolony or both", fill);
        }
    }
    return settings;
}

// The token is tested when the timer fires, so an owner destroyed during the wait is never called.
// Without a scheduler the call is dropped, and negative delays count as zero.
void runAfterSeconds(float seconds, std::weak_ptr<int> alive, std::function<void()> fn) {
    Scheduler* scheduler = Director::instance().getScheduler();
    if (!scheduler) return;
    scheduler->scheduleOnce(
        [alive, fn = std::move(fn)](float) {
            if (!alive.expired()) fn();
        },
        &kTimerTarget, seconds > 0.f ? seconds : 0.f, false, nextTimerKey());
}

// --- the overlay

VideoOverlayPlayer::~VideoOverlayPlayer() {
    // The scheduled update captures this object and has to be removed before it dies. hasInstance
    // comes first because the director may already be gone. The done callback is not run from
    // here.
    if (Director::hasInstance() && Director::instance().getScheduler())
        Director::instance().getScheduler()->unscheduleUpdate(this);
    if (mOverlay) mOverlay->close();
}

bool VideoOverlayPlayer::play(const std::string& provider, const std::string& placement, float seconds,
                              std::function<void(bool)> done) {
    // A non-empty mDone is what marks a video as playing, so callers must pass a callable done. On
    // a false return done is never called.
    if (isPlaying()) return false;
    DesktopOverlay* overlay = DesktopOverlay::open("videoOverlay", Size(300.f, 240.f), 255);
    if (!overlay) return false;
    mOverlay = overlay;
    mDone = std::move(done);
    mRemaining = seconds;
    mDuration = seconds;
    // The player is told what the video is for, never the provider's name or a placement id (they
    // are the developer's, in the log). The one placement serves every offer, so the dialog that
    // offered the video names the reward; the overlay says it comes at the end.
    ENG_LOGD("VideoOverlayPlayer: %s video %s", provider.c_str(), placement.c_str());
    overlay->addText("videoTitleText", kTitle, 22.f, Vec2(150.f, 206.f), Color3B(255, 214, 102));
    overlay->addText("videoInfoText", kInfo, 14.f, Vec2(150.f, 154.f), Color3B(180, 190, 220), 250.f);
    mCountdown = overlay->addText("videoCountdownText", "", 24.f, Vec2(150.f, 106.f), Color3B::WHITE, 280.f);
    mHint =
        overlay->addText("videoHintText", kDoneHint, 14.f, Vec2(150.f, 42.f), Color3B(49, 216, 212), 280.f);
    if (mHint) mHint->setVisible(false);
    mClose = overlay->addButton("videoCloseButton", "", "guiImage/btn_close.png", Vec2(272.f, 212.f),
                                [this] { pressClose(); });
    overlay->onBack = [this] { pressClose(); };
    // The bar runs out with the countdown.
    auto* track = LayerColor::create(Color4B(20, 22, 50, 255));
    track->setContentSize(Size(240.f, 10.f));
    track->setPosition(30.f, 70.f);
    overlay->card()->addChild(track);
    mProgress = LayerColor::create(Color4B(49, 216, 212, 255));
    mProgress->setContentSize(Size(0.f, 10.f));
    mProgress->setPosition(30.f, 70.f);
    // A sibling above the track: a child would take on the track's colour.
    overlay->card()->addChild(mProgress, 1);
    // The screen under the video went away: the video ends unwatched, answered in the next frame
    // (not from inside the scene's teardown).
    overlay->onGone = [this] {
        // The text and bar pointers are not owning, so they are cleared along with the overlay,
        // and a null mCountdown makes tick return early. mDone stays set, so play refuses a new
        // video until the posted finish(false) has run.
        mOverlay = nullptr;
        mCountdown = nullptr;
        mHint = nullptr;
        mProgress = nullptr;
        std::weak_ptr<int> alive = mAlive;
        Director::instance().performInMainThread([this, alive] {
            if (!alive.expired()) finish(false);
        });
    };
    // Fills in the label at once instead of leaving it blank until the first frame.
    tick(0.f);
    Director::instance().getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { tick(dt); });
    return true;
}

void VideoOverlayPlayer::tick(float dt) {
    if (!mCountdown) return;
    mRemaining -= dt;
    // The bar grows as time passes: with 2 of 5 seconds left, done is 0.6 and the width 144 of 240
    // points. The duration test avoids dividing by zero for a zero-second video.
    if (mProgress && mDuration > 0.f) {
        float done = 1.f - (mRemaining > 0.f ? mRemaining / mDuration : 0.f);
        mProgress->setContentSize(Size(240.f * done, 10.f));
    }
    char text[64];
    if (mRemaining > 0.f) {
        // Rounding up shows 4.2 seconds as 5 and 0.3 as 1, so the label never reads 0 before the
        // reward is earned.
        std::snprintf(text, sizeof text, "Reward in %d s", static_cast<int>(std::ceil(mRemaining)));
    } else {
        std::snprintf(text, sizeof text, "%s", kEarned);
        if (mHint) mHint->setVisible(true);
        // The countdown is over, so updates stop. mRemaining stays at or below zero, which is how
        // pressClose later knows the video was completed.
        Director::instance().getScheduler()->unscheduleUpdate(this);
    }
    mCountdown->setString(text);
}

void VideoOverlayPlayer::pressClose() {
    if (!isPlaying()) return;
    finish(mRemaining <= 0.f);
}

// Ends the video for both the close button and a vanished screen. The mDone test turns a repeated
// call into a no-op, so done runs once per video.
void VideoOverlayPlayer::finish(bool completed) {
    if (!mDone) return;
    if (Director::hasInstance() && Director::instance().getScheduler())
        Director::instance().getScheduler()->unscheduleUpdate(this);
    if (mOverlay) mOverlay->close();
    mOverlay = nullptr;
    mCountdown = nullptr;
    mHint = nullptr;
    mProgress = nullptr;
    mClose = nullptr;
    // The callback is moved out and mDone cleared before the call, so isPlaying is already false
    // inside it and it may start another video.
    std::function<void(bool)> done = std::move(mDone);
    mDone = nullptr;
    done(completed);
}

// --- AdMob's kind

void DesktopCachedVideo::load(const std::string& name) {
    const bool fill = mSettings.admobFill;
    runAfterSeconds(mSettings.loadDelaySeconds, mAlive, [this, name, fill] {
        // Set before the listener is told, so a show call made from onVideoLoaded finds the video
        // available.
        if (fill) mLoaded[name] = true;
        if (mListener) {
            if (fill)
                mListener->onVideoLoaded(name);
            else
                mListener->onVideoLoadFailed(name, "no fill");
        }
        // Serves a show that came during the delay. The request is cleared first, so it leads to
        // one showing only.
        if (fill && mPendingShow == name) {
            mPendingShow.clear();
            show(name);
        }
    });
}

bool DesktopCachedVideo::isAvailable(const std::string& name) const {
    auto it = mLoaded.find(name);
    return it != mLoaded.end() && it->second;
}

void DesktopCachedVideo::show(const std::string& name) {
    if (!isAvailable(name)) {
        // The game still takes the last video's placement as ready (AdMob's handler never resets
        // it): the video comes up once the reload is done instead of never.
        ENG_LOGW("DesktopCachedVideo: %s is not loaded yet%s", name.c_str(),
                 mSettings.admobFill ? "; shown once it is" : "");
        // Without fill no load would ever succeed, so nothing is remembered. Only one name is
        // kept: a later request replaces an earlier one.
        if (mSettings.admobFill) mPendingShow = name;
        return;
    }
    // One load pays for one showing. The placement stays unavailable until the load started by the
    // done callback has finished.
    mLoaded[name] = false;
    std::weak_ptr<int> alive = mAlive;
    // The completed flag is ignored, as this listener interface is told only of the dismissal.
    // Reloading comes after both calls, so with the default settings the next video is ready about
    // 2 seconds after closing.
    bool started = mPlayer.play("AdMob", name, mSettings.countdownSeconds, [this, alive, name](bool) {
        if (alive.expired()) return;
        if (mListener) {
            mListener->onVideoWillDismiss(name);
            mListener->onVideoDidDismiss(name);
        }
        load(name);
    });
    if (started && mListener) mListener->onVideoWillPresent(name);
}

// --- AdColony's kind

void DesktopZoneVideo::registerPlacement(const std::string& name) {
    // emplace leaves an existing entry alone, so registering a name again does not withdraw a
    // ready video. The load that follows refreshes it.
    mAvailable.emplace(name, false);
    load(name);
}

void DesktopZoneVideo::load(const std::string& name) {
    const bool fill = mSettings.adcolonyFill;
    runAfterSeconds(mSettings.loadDelaySeconds, mAlive, [this, name, fill] {
        // Without fill the listener still gets a report, with availability false.
        mAvailable[name] = fill;
        if (mListener) mListener->onVideoAvailability({name, "local-zone-" + name}, fill);
    });
}

void DesktopZoneVideo::show(const std::string& name) {
    auto it = mAvailable.find(name);
    // Unlike the cached kind, an early request is logged and forgotten, not kept for when the load
    // is done.
    if (it == mAvailable.end() || !it->second) {
        ENG_LOGW("DesktopZoneVideo: %s is not available", name.c_str());
        return;
    }
    it->second = false;
    ZoneVideoInfo info{name, "local-zone-" + name};
    std::weak_ptr<int> alive = mAlive;
    bool started =
        mPlayer.play("AdColony", name, mSettings.countdownSeconds, [this, alive, info](bool completed) {
            if (alive.expired()) return;
            if (mListener) {
                // The order is unavailable, reward, finished, then reload. The reward call is made
                // even after an early close, with completed false, so the listener must check that
                // flag before granting anything.
                mListener->onVideoAvailability(info, false);
                mListener->onVideoReward(info, "revive", 1, completed);
                mListener->onVideoFinished(info);
            }
            // Uses the captured copy of the name, since the reference passed to show may no longer
            // be valid when the video ends.
            load(info.name);
        });
    if (started && mListener) mListener->onVideoStarted(info);
}

}  // namespace eng
