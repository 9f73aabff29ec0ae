// The autoplay of `zigwalk --autoplay` (the playtest, the soak, the benchmarks): a player that plays runs
// by itself through the real screens. It taps the main screen's play button, then on the game screen
// every frame looks at what a player sees (the dog, the segments, the enemies and items ahead, the energy
// bar, the capsule button) and acts only through the player's input: drags between lines, taps on the
// named buttons (pause and resume, the capsule, revive or give up on the continue offer, play again on
// the game-over dialog). It never writes the world's state. Each finished run prints one JSON line. It
// seeds the random generators itself, so a seed replays a run.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "autoplay/TutorialAutoplay.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Node;
}
class GameSceneLayer;
class GameWorld;

struct AutoplayOptions {
    unsigned long seed = 1;
    // Game minutes to play (60 frames a second): runs follow one another, and the one going on when
    // the time is up is reported as it stands; <= 0: one run.
    double minutes = 0.0;
    int planet = 0;       // 0: the saved selection
    int dog = 0;          // 0: the saved selection
    bool revive = false;  // take the continue offer: a video, else stars when they cover it
    // Start run after run until something else ends the process (--frames, the window, a test);
    // minutes are then ignored.
    bool endless = false;
    // Taps the pause button once this many frames after the start, and again a second later, so the
    // pause and its countdown are played too; < 0: never.
    long pauseAt = -1;
    // For trying an item effect (1-6) in real runs: the dog gets it at the start of every run and the
    // capsule button is pressed every second while it shows; 0: none.
    int startEffect = 0;
    // > 0: no more lines after this many seconds of a run, so that runs end soon (tests that need
    // many whole runs).
    double giveUpAfter = 0.0;
    // > 0: stop after this many runs (with minutes too, at whichever comes first), so that a test
    // needing N whole runs plays no more than those.
    int runs = 0;
    FILE* out = stdout;  // where the per-run JSON lines go; nullptr: nowhere

    // Self-playing runs for tests and screenshots: endless, reviving, one pause, quiet.
    static AutoplayOptions endlessPlay();
};

// What one run came to; also printed as the JSON line.
struct AutoplayRunSummary {
    unsigned long seed = 0;
    int planet = 0;
    int dog = 0;
    int distance = 0;
    int stars = 0;
    int kills = 0;
    int lines = 0;
    int potions = 0;
    int capsules = 0;
    int revives = 0;
    long frames = 0;
    int endMap = -1;  // the map stretch the run ended on

    std::string toJson() const;
};

class Autoplay : public eng::Ref {
public:
    // Dog ahead this far (points) is what the planner looks at.
    static constexpr float kHorizon = 420.f;
    static constexpr int kTouchId = 11;
    // Frames the main screen has to start a run after its play button was tapped; then the autoplay
    // opens the game screen itself (a planet the player has not opened yet).
    static constexpr long kMainScreenPatience = 90;

    // Plays every frame from the next one on, on whatever screen runs (until stop() or its release).
    static Autoplay* create(const AutoplayOptions& options);
    void stop();

    const AutoplayOptions& getOptions() const { return mOptions; }
    const std::vector<AutoplayRunSummary>& getSummaries() const { return mSummaries; }
    long getTotalFrames() const { return mTotalFrames; }
    // Seconds the autoplay spent thinking in its last frame (benchmarks leave it out of the game's cost).
    double getLastStepSeconds() const { return mLastStepSeconds; }

    explicit Autoplay(const AutoplayOptions& options);

    // One choice of a look: keep going, or drag a slope from `from` to `to`.
    struct Plan {
        bool draw = false;
        eng::Vec2 from;  // map coordinates of the drag
        eng::Vec2 to;
        float danger = 1e9f;  // seconds until the first predicted contact (large: none)
        float reward = 0.f;
    };

protected:
    ~Autoplay() override;

    bool start();
    void step();
    // The game screen of the running scene, or null.
    static GameSceneLayer* findGameScreen();
    // No game screen: the main screen's play button, or the game screen opened directly.
    void startFromMainScreen();
    // Plays the one pause of AutoplayOptions::pauseAt; true when it tapped this frame.
    bool pauseOnce(GameWorld* world);
    // The continue offer when reviving is wanted: the video, else stars when they cover it;
    // otherwise give up.
    void answerContinueOffer();
    // The unlocked-dog and dog-offer layers before the result.
    void closeAnnouncements();
    // Dialogs over the game that are no part of a run (a rating prompt, a rewarded video, the update
    // notice, a pause the autoplay did not ask for), answered as a player would; true when this
    // frame went to one.
    bool answerOverlays(GameWorld* world);
    // Taps the result's "Play again" once it takes the tap (ends the program after a long wait).
    void playAgain();
    void finishRun();
    void startRun();
    void onRunStarted();
    void play();
    // Taps the capsule button when what it holds helps now (danger: seconds to the nearest contact).
    void useCapsule(float danger, bool monstersAround);
    // Taps the centre of the named widget of the running scene when it shows; false otherwise.
    bool tapWidget(const char* name);
    void tapNode(const eng::Node* node);
    void tap(const eng::Vec2& at);
    void drag(const eng::Vec2& from, const eng::Vec2& to);
    void seedRun();
    // Touches are queued and delivered at the start of the next frame, before its steps, as the
    // platform delivers a player's: a run's inputs then come between steps, as its replay plays them.
    enum class TouchPhase : uint8_t { Began, Moved, Ended };
    void queueTouch(TouchPhase phase, const eng::Vec2& at);
    void deliverTouches();
    struct QueuedTouch {
        TouchPhase phase;
        eng::Vec2 at;
    };
    std::vector<QueuedTouch> mQueuedTouches;
    bool mDeliveryPosted = false;
    unsigned mToken = 0;  // names this autoplay in the touch deliveries it posts

    GameSceneLayer* mHost = nullptr;  // the game screen of this frame; not retained
    AutoplayOptions mOptions;
    bool mScheduled = false;
    long mPlayTappedAt = -1;           // the frame the main screen's play button was tapped
    bool mRunStarted = false;          // the current run has been set up (effect, seed)
    const void* mOfferSeen = nullptr;  // the continue offer being answered (compared only)
    long mVideoTappedAt = -1;
    std::vector<AutoplayRunSummary> mSummaries;
    unsigned long mRunSeed = 0;
    long mRunFrames = 0;
    long mTotalFrames = 0;
    long mCooldown = 0;
    long mResumeAt = -1;  // the frame of the resume tap once the pause was played
    double mLastStepSeconds = 0.0;
    struct Sighting {
        int id = 0;  // the monster's object ID
        eng::Vec2 at;
        eng::Vec2 vel;  // the motion seen at that look
        bool moving = false;
        long frame = 0;
    };
    std::vector<Sighting> mLastSeen;  // the monsters at the last look
    struct Scratch;
    std::unique_ptr<Scratch> mScratch;
    struct Stretch {
        float startY;
        int mapID;
    };
    std::vector<Stretch> mStretches;  // the run's stretches from the bottom up
    TutorialAutoplay mTutorial;       // plays the first run's tutorial
    int mLastGenerated = -1;          // enemies by object ID at the last look
    bool mReported = false;
    bool mAwaitingPlayAgain = false;  // the run was reported; the next one starts with "Play again"
    long mPlayAgainSince = 0;
};

// The application object of `zigwalk --autoplay`: the launch sequence (the main screen first), the
// chosen planet and dog as a player picks them, then the autoplay (on a fresh data directory its
// first run is the tutorial, which it plays too).
class AutoplayApp : public AppDelegate {
public:
    explicit AutoplayApp(const AutoplayOptions& options) : mOptions(options) {}
    bool applicationDidFinishLaunching() override;
    // Filled once launched; empty if start-up failed.
    const Autoplay* getAutoplay() const { return mAutoplay.get(); }

private:
    AutoplayOptions mOptions;
    eng::RefPtr<Autoplay> mAutoplay;
};
