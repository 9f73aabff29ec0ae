// The autoplay of `zigwalk --autoplay`, `--quick-run-autoplay` and the development screen's
// self-playing runs: a player that plays runs by itself on the development run screen. Every frame it looks
// at what a player sees (the dog, the segments, the enemies and items ahead, the energy bar, the capsule
// button) and acts only through the player's input: drags between lines, taps on the capsule button and on
// the continue offer. It never writes the world's state. Each finished run prints one JSON line. It seeds the
// random generators itself, so a seed replays a run.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/core/Math.h"
#include "engine/nodes/Node.h"

class GameWorld;
class QuickRunScene;

struct AutoplayOptions {
    unsigned long seed = 1;
    // Game minutes to play (60 frames a second): runs follow one another, and the one going on when
    // the time is up is reported as it stands; <= 0: one run.
    double minutes = 0.0;
    int planet = 0;       // 0: the saved selection
    int dog = 0;          // 0: the saved selection
    bool revive = false;  // take the continue offer (otherwise give up at once)
    // Start run after run until something else ends the process (--frames, the window, a test);
    // minutes are then ignored.
    bool endless = false;
    // Taps the pause button once this many frames after the start, and again a second later, so the
    // pause and its countdown are played too; < 0: never.
    long pauseAt = -1;
    FILE* out = stdout;  // where the per-run JSON lines go; nullptr: nowhere

    // The development screen's self-playing runs: endless, reviving, one pause, quiet.
    static AutoplayOptions forDevelopmentScreen();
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

class Autoplay : public eng::Node {
public:
    // Dog ahead this far (points) is what the planner looks at.
    static constexpr float kHorizon = 420.f;
    static constexpr int kTouchId = 11;

    // Usually made by QuickRunScene::startAutoplay, which puts it on the screen.
    static Autoplay* create(QuickRunScene* host, const AutoplayOptions& options);
    bool init() override;

    const AutoplayOptions& getOptions() const { return mOptions; }
    const std::vector<AutoplayRunSummary>& getSummaries() const { return mSummaries; }
    long getTotalFrames() const { return mTotalFrames; }
    // Seconds the autoplay spent thinking in its last frame (benchmarks leave it out of the game's cost).
    double getLastStepSeconds() const { return mLastStepSeconds; }

    Autoplay(QuickRunScene* host, const AutoplayOptions& options);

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

    void step();
    // Plays the one pause of AutoplayOptions::pauseAt; true when it tapped this frame.
    bool pauseOnce(GameWorld* world);
    void finishRun();
    void startRun();
    void play();
    // Taps the capsule button when what it holds helps now (danger: seconds to the nearest contact).
    void useCapsule(float danger, bool monstersAround);
    void tap(const eng::Vec2& at);
    void drag(const eng::Vec2& from, const eng::Vec2& to);
    void seedRun();

    QuickRunScene* mHost;  // the parent; not retained
    AutoplayOptions mOptions;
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
    int mLastGenerated = -1;          // enemies by object ID at the last look
    bool mReported = false;
};

// The application object of `zigwalk --autoplay`: the launch sequence, the chosen planet and dog,
// then the development run screen with the autoplay on it.
class AutoplayApp : public AppDelegate {
public:
    explicit AutoplayApp(const AutoplayOptions& options) : mOptions(options) {}
    bool applicationDidFinishLaunching() override;
    // Filled once the screen is shown; empty if start-up failed.
    const Autoplay* getAutoplay() const { return mAutoplay; }

private:
    AutoplayOptions mOptions;
    Autoplay* mAutoplay = nullptr;  // a child of the screen
};
