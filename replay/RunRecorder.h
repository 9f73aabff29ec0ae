// Records every run: the world reports the run's setup, inputs and steps (world/RunInput.h) and the
// recorder keeps them, with the dog's track for a ghost, as a replay. When a run ends it is
// written into the data directory's "replays" folder: "last.zwr" (the last run ended or given up)
// and "best-<planet>.zwr" (the longest ended run of each planet, replaced only by a longer one).
// So the folder holds at most one file per planet plus one; a file is a few kilobytes, and a run
// whose inputs outgrow the format's limit is not kept at all, and neither is a run played with the
// developer switches that change its course (no collision, a fixed map): the format carries neither.
//
// Recording allocates nothing per step once its lists have grown to a run's size (they keep their
// capacity from run to run).
#pragma once

#include <map>
#include <string>

#include "replay/ReplayFormat.h"
#include "world/RunInput.h"

namespace replay {

class RunRecorder : public RunObserver {
public:
    static constexpr const char* kFolder = "replays/";
    static constexpr const char* kLastFile = "last.zwr";

    static RunRecorder& instance();
    // Makes the recorder the game world's run observer.
    void install();
    // Also keep every run ended in `dir` (absolute), as "<n>-seed<seed>.zwr" (tests, tools).
    void keepEveryRunIn(const std::string& dir) { mEveryRunDir = dir; }

    // Where the last run and the bests go: <writable path>/replays/.
    static std::string folder();
    static std::string bestFile(int planet);
    // The longest ended run recorded for a planet (0 when none).
    int bestDistance(int planet);

    const Replay& current() const { return mReplay; }
    bool isRecording() const { return mRecording; }

    void runStarted(const RunSetup& setup) override;
    void runInput(const RunInput& input) override;
    void runStepped(uint32_t step, GameWorld& world) override;
    void runEnded(const RunOutcome& outcome) override;

private:
    RunRecorder() = default;
    Replay mReplay;
    bool mRecording = false;
    bool mOverflow = false;
    std::map<int, int> mBest;  // planet -> best distance known, read from the files once
    std::string mEveryRunDir;
    int mEveryRunCount = 0;
};

}  // namespace replay
