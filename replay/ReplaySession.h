// Plays a replay on the running game: checks it against this game's content, sets up its planet,
// dog, view and seed, opens the game screen and, step by step, feeds the recorded inputs to the
// world (the touches to the touch layer, the choices through the screen's own paths). The caller
// turns the frame loop (headless as fast as it goes, or a window at normal speed) until finished().
//
// A replay of other content or another format is refused before anything plays; one whose run does
// not go as recorded (its loadout differs, an input arrives after its end, it outlasts the bound of
// game time) ends with an error.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "replay/ReplayFormat.h"
#include "world/RunInput.h"

namespace eng {
class Touch;
}

namespace replay {

// No run is played longer than this (an hour of game time): a replay whose inputs keep a run
// going (a pause never resumed, touches stamped far ahead) ends with an error instead.
constexpr uint32_t kMaxRunSteps = 60u * 60u * 60u;
// After its last input a run must end within this (ten minutes): a dog left alone is caught long
// before, a run paused for good never is.
constexpr uint32_t kMaxStepsAfterLastInput = 10u * 60u * 60u;

struct SessionResult {
    bool ok = false;
    std::string error;  // why the replay was refused or did not play to its end
    RunSetup setup;
    RunOutcome outcome;
    int endMap = -1;  // the map stretch under the spot where the dog was last hurt
};

// The run's result as one JSON line with the autoplay's fields; `frames` is the run's steps.
std::string resultJson(const SessionResult& result);

class ReplaySession : public RunInputSource, public RunObserver {
public:
    explicit ReplaySession(Replay replay);
    ~ReplaySession() override;

    // Refuses a replay this game cannot play (with the reason), else opens its run: the game screen
    // is pushed and plays from the next frame. The app must have launched (the main screen built).
    bool start(std::string& error);
    // The run ended and every input was played, or the replay failed.
    bool finished() const { return mFailed || mDone; }
    SessionResult result() const;
    // The world forgets the session (its observer goes back to what it was).
    void stop();

    const Replay& replay() const { return mReplay; }
    uint32_t stepsPlayed() const { return mLastStep; }

    // Checks that need no game running: format, limits, content.
    static bool check(const Replay& replay, uint64_t contentHash, std::string& error);

    void deliver(uint32_t step, GameWorld& world) override;
    void runStarted(const RunSetup& setup) override;
    void runStepped(uint32_t step, GameWorld& world) override;
    void runEnded(const RunOutcome& outcome) override;

private:
    void fail(const std::string& error);
    void apply(const RunInput& input, GameWorld& world);
    eng::Touch* replayTouch(const RunInput& input, bool began);

    Replay mReplay;
    size_t mNext = 0;  // the next input to play
    bool mStarted = false;
    bool mRunSeen = false;
    bool mEnded = false;
    bool mDone = false;
    bool mFailed = false;
    bool mInstalled = false;
    std::string mError;
    RunOutcome mOutcome;
    uint32_t mLastStep = 0;
    int mEndMap = -1;
    int mLastGenerated = -1;
    struct Stretch {
        float startY;
        int mapID;
    };
    std::vector<Stretch> mStretches;
    eng::RefPtr<eng::Touch> mTouch;
    RunObserver* mPreviousObserver = nullptr;
};

}  // namespace replay
