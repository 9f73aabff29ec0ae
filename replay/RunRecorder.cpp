/*
 * Keeps one run at a time in a single reused Replay and writes it to disk when the run ends.
 * runStarted empties that Replay and decides whether the run is recorded; runInput and runStepped
 * then append to it, and runEnded encodes it once and gives the same bytes to each file it writes.
 * mRecording and mOverflow carry the decision between these calls, so runStarted must come first
 * in every run.
 */
#include "replay/RunRecorder.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "progression/GameManager.h"
#include "replay/ContentHash.h"
#include "replay/RunTrace.h"
#include "services/AppHelper.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace replay {

namespace {
// Starting capacities, not limits: the lists may grow past them, up to kMaxInputs and
// kMaxTrackPoints.
constexpr size_t kInputsReserve = 8192;
constexpr size_t kTrackReserve = 4096;

// The developer switches that change what a run does (the GM screen's "Collision OFF" and a fixed
// map). A replay carries neither, so it would play such a run as an ordinary one and end elsewhere.
bool developerSwitchesOn() {
    GameManager* game = GameManager::instance();
    return game->getDebugProperty("noCollision") != 0 || game->getDebugMap() >= 0;
}
}  // namespace

RunRecorder& RunRecorder::instance() {
    static RunRecorder recorder;
    return recorder;
}

void RunRecorder::install() {
    GameWorld::instance()->setRunObserver(this);
}

std::string RunRecorder::folder() {
    return eng::FileUtils::instance().getWritablePath() + kFolder;
}

std::string RunRecorder::bestFile(int planet) {
    char name[32];
    std::snprintf(name, sizeof name, "best-%d.zwr", planet);
    return folder() + name;
}

int RunRecorder::bestDistance(int planet) {
    if (auto it = mBest.find(planet); it != mBest.end()) return it->second;
    Replay best;
    // A file that cannot be read or has no outcome counts as 0, and that 0 is cached too, so later
    // calls do not go back to the disk.
    const int distance =
        readReplayFile(bestFile(planet), best).ok() && best.hasOutcome ? best.outcome.distance : 0;
    mBest[planet] = distance;
    return distance;
}

void RunRecorder::runStarted(const RunSetup& setup) {
    if (mReplay.inputs.capacity() < kInputsReserve) mReplay.inputs.reserve(kInputsReserve);
    if (mReplay.track.capacity() < kTrackReserve) mReplay.track.reserve(kTrackReserve);
    mReplay.inputs.clear();
    mReplay.track.clear();
    mReplay.hasOutcome = false;
    mReplay.outcome = RunOutcome();
    mReplay.setup = setup;
    if (mReplay.gameVersion.empty()) mReplay.gameVersion = AppHelper::getVersionString();
    mReplay.contentHash = currentContentHash();
    mOverflow = false;
    mRecording = !developerSwitchesOn();
    if (!mRecording)
        ENG_LOGW(
            "RunRecorder: developer switches are on (no collision or a fixed map); this run is not "
            "recorded, as its replay would not play it again");
}

void RunRecorder::runInput(const RunInput& input) {
    // Tracing comes before the recording check, so a run that is not recorded can still be traced.
    if (traceRuns()) traceInput(input);
    if (!mRecording) return;
    if (mReplay.inputs.size() >= kMaxInputs) {
        // The input is dropped, which leaves a gap in the replay; the flag makes runEnded discard
        // the whole run.
        mOverflow = true;
        return;
    }
    mReplay.inputs.push_back(input);
}

void RunRecorder::runStepped(uint32_t step, GameWorld& world) {
    if (traceRuns()) traceStep(step, world);
    // A full track just stops growing and the run is still kept, unlike a full input list.
    if (!mRecording || step % kTrackEvery != 0 || mReplay.track.size() >= kMaxTrackPoints) return;
    const Player* dog = world.getPlayer();
    // Without a dog a default point is stored, so that point n still belongs to the nth sampled
    // step.
    mReplay.track.push_back(dog ? TrackPoint{dog->getPositionX(), dog->getPositionY()} : TrackPoint{});
}

void RunRecorder::runEnded(const RunOutcome& outcome) {
    if (!mRecording) return;
    if (developerSwitchesOn()) {
        ENG_LOGW("RunRecorder: developer switches were turned on during the run; it is not kept");
        // Cleared so that a revive of this run does not go on recording.
        mRecording = false;
        return;
    }
    if (mOverflow) {
        ENG_LOGW("RunRecorder: the run made more inputs than a replay holds; not kept");
        return;
    }
    mReplay.hasOutcome = true;
    mReplay.outcome = outcome;
    const std::vector<uint8_t> bytes = encodeReplay(mReplay);
    if (bytes.empty()) {
        ENG_LOGE("RunRecorder: the run could not be encoded");
        return;
    }
    writeReplayFile(folder() + kLastFile, bytes);
    const int planet = mReplay.setup.planet;
    // A run given up never reached its end: it is the last run, never the best.
    if (!outcome.quit && outcome.distance > bestDistance(planet)) {
        // The cached best moves only once the file is written; after a failed write the old best
        // still stands.
        if (writeReplayFile(bestFile(planet), bytes)) mBest[planet] = outcome.distance;
    }
    if (!mEveryRunDir.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "/%04d-seed%u.zwr", ++mEveryRunCount, mReplay.setup.seed);
        writeReplayFile(mEveryRunDir + name, bytes);
    }
    // A run revived after its end (one more revive) goes on recording and is written again.
}

}  // namespace replay
