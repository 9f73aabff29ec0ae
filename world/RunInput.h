// What a player does in a run, as data: the touches on the ladder and the choices on the run's
// buttons and dialogs, each stamped with the number of the simulation step it came before. With the
// run's seed and loadout these decide the whole run (every step is 1/60 s of game time), so a run
// recorded as its inputs plays again to the same end. The world stamps and reports each input to
// its observer (the recorder) and, when replaying, asks its input source for the inputs of each
// step before simulating it.
#pragma once

#include <cstdint>

enum class RunInputType : uint8_t {
    TouchBegan = 1,  // x, y: design points; value: the touch's id
    TouchMoved = 2,
    TouchEnded = 3,
    TouchCancelled = 4,
    Capsule = 5,         // the capsule button set the dog's capsule off
    Pause = 6,           // the pause button (or back key, or the app going to the background)
    Resume = 7,          // the pause dialog's resume: the countdown starts
    Continue = 8,        // value: the continue offer's answer (GameContinueOption)
    ReviveAfterEnd = 9,  // the game-over dialog's one more revive
    Quit = 10,           // the paused run given up (home)
    ViewHeight = 11,     // value: the new visible height in design points (the window resized)
    // The tutorial's overlay takes the touches while it shows (taps to go on, its guided line).
    TutorialTouchBegan = 12,
    TutorialTouchMoved = 13,
    TutorialTouchEnded = 14,
    TutorialTouchCancelled = 15,
};
constexpr uint8_t kLastRunInputType = static_cast<uint8_t>(RunInputType::TutorialTouchCancelled);

struct RunInput {
    uint32_t step = 0;  // the run's step the input comes before
    RunInputType type = RunInputType::TouchBegan;
    float x = 0.f;
    float y = 0.f;
    int32_t value = 0;
};

// The part of the mastery table a run reads: the dog's energy capacity, regeneration, line cost
// and double-star chance are set by these levels.
constexpr int kRunMasteryCount = 4;

// Everything besides the inputs that decides a run.
struct RunSetup {
    uint32_t seed = 0;
    int planet = 0;
    int dog = 0;
    int suitLevel = 0;
    int mastery[kRunMasteryCount] = {};
    bool tutorial = false;
    int viewHeight = 0;  // visible height in design points at the start (the width is 320)
};

// How a run ended, as the world sees it.
struct RunOutcome {
    int distance = 0;  // whole metres
    int stars = 0;     // collected in the run, bonus stars included
    int kills = 0;
    int lines = 0;
    int potions = 0;
    int capsules = 0;
    int revives = 0;
    uint32_t steps = 0;  // simulation steps from the start of the run to its end
    bool quit = false;   // given up from the pause dialog rather than ended by a hit
};

class GameWorld;

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // A run has been set up (the world has its seed and loadout); no step has run yet.
    virtual void runStarted(const RunSetup& setup) {}
    virtual void runInput(const RunInput& input) {}
    // A step of the run has been simulated (`step` steps in all so far).
    virtual void runStepped(uint32_t step, GameWorld& world) {}
    // The run ended for good (the game-over event) or was given up; a run revived afterwards
    // (one more revive) goes on and ends again.
    virtual void runEnded(const RunOutcome& outcome) {}
};

class RunInputSource {
public:
    virtual ~RunInputSource() = default;
    // Plays the inputs stamped `step` into the world, just before that step is simulated.
    virtual void deliver(uint32_t step, GameWorld& world) = 0;
};
