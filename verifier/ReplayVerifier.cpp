/*
 * Boots one headless game per process and plays replays on it, reporting what each run came to.
 * initVerifier must succeed first; it creates the platform, the app and a temporary data
 * directory, all kept in one static state. verifyReplay then decodes the bytes, drives a
 * ReplaySession frame by frame through the platform, and returns to the root scene for the next
 * replay. The last result stays in the state for lastRunJson, and shutdownVerifier takes
 * everything down.
 */
#include "verifier/ReplayVerifier.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "platform/headless/HeadlessPlatform.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplaySession.h"

namespace replay {

namespace {

// Members are destroyed in reverse order, so the app goes before the platform it was launched on,
// as in shutdownVerifier.
struct VerifierState {
    std::unique_ptr<eng::HeadlessPlatform> platform;
    std::unique_ptr<AppDelegate> app;
    std::string dataDir;
    bool ready = false;
    SessionResult last;
    uint32_t lastSteps = 0;
};

VerifierState& state() {
    static VerifierState s;
    return s;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // remove deletes files and empty directories only, so the walk must reach a directory after
    // its contents. A non-zero return stops the walk.
    return ::remove(path);
}

void removeTree(const std::string& dir) {
    if (dir.empty()) return;
    // Depth first, never following links out of the directory.
    if (::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0)
        ENG_LOGW("ReplayVerifier: cannot remove %s", dir.c_str());
}

}  // namespace

bool initVerifier(const std::string& assetsDir, std::string* error) {
    VerifierState& s = state();
    if (s.ready) return true;
    struct stat st {};
    if (assetsDir.empty() || ::stat(assetsDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = "no assets directory at " + assetsDir;
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zigwalk-verify-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable buffer and holds the
    // real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = "cannot create a temporary data directory";
        return false;
    }
    s.dataDir = pattern;
    eng::FileUtils& files = eng::FileUtils::instance();
    // Both paths are set before the launch, so the game starts with them in place.
    files.setAssetsRoot(assetsDir);
    files.setWritablePath(s.dataDir);
    // The run's view is set from each replay; the frame is one pixel per design point.
    s.platform = std::make_unique<eng::HeadlessPlatform>(eng::Size{320.f, 480.f});
    s.app = std::make_unique<AppDelegate>();
    if (!s.platform->launch(*s.app)) {
        if (error) *error = "the game did not start";
        return false;
    }
    s.platform->step(2);  // the main screen is up
    // Replays are played without drawing: as fast as the simulation goes.
    eng::Director::instance().setDrawing(false);
    s.ready = true;
    return true;
}

Verification verifyReplay(const uint8_t* data, size_t size) {
    Verification v;
    VerifierState& s = state();
    // Cleared before any early return, so that after a refused replay lastRunJson does not report
    // the run before it.
    s.last = SessionResult();
    s.lastSteps = 0;
    if (!s.ready) {
        v.reason = "the verifier has not been started (initVerifier)";
        return v;
    }
    Replay replay;
    const ReadResult read = decodeReplay(data, size, replay);
    if (!read.ok()) {
        v.reason = read.message;
        return v;
    }
    // The setup and the claim are copied now because the replay is moved into the session below.
    v.seed = replay.setup.seed;
    v.planet = replay.setup.planet;
    v.dog = replay.setup.dog;
    v.suitLevel = replay.setup.suitLevel;
    for (int i = 0; i < 4; ++i) v.mastery[i] = replay.setup.mastery[i];
    v.hasClaim = replay.hasOutcome;
    v.claimedDistance = replay.outcome.distance;
    v.claimedStars = replay.outcome.stars;

    ReplaySession session(std::move(replay));
    std::string error;
    if (!session.start(error)) {
        v.reason = error;
        return v;
    }
    // A frame more than the bound: the session fails a run that outlasts it.
    for (uint32_t frame = 0; !session.finished() && frame < kMaxRunSteps + 600; ++frame) s.platform->step(1);
    // The result is copied before the session is stopped and the scenes are popped.
    const SessionResult result = session.result();
    session.stop();
    eng::Director::instance().popToRootScene();
    s.platform->step(1);
    s.last = result;
    s.lastSteps = result.outcome.steps;
    v.ok = result.ok;
    v.reason = result.error;
    v.distance = result.outcome.distance;
    v.stars = result.outcome.stars;
    v.kills = result.outcome.kills;
    v.lines = result.outcome.lines;
    v.revives = result.outcome.revives;
    v.steps = result.outcome.steps;
    // Dividing by 60.0 keeps the fraction: 90 steps are 1.5 seconds.
    v.gameSeconds = result.outcome.steps / 60.0;
    v.quit = result.outcome.quit;
    return v;
}

std::string lastRunJson() {
    return resultJson(state().last);
}

void shutdownVerifier() {
    VerifierState& s = state();
    if (!s.ready) return;
    // Once this is cleared, verifyReplay refuses to run and a second shutdown returns at once.
    s.ready = false;
    eng::Director::destroyInstance();
    eng::KeyValueStore::instance().close();
    s.app.reset();
    s.platform.reset();
    // The directory is removed last, after the store is closed and the app and platform are gone.
    removeTree(s.dataDir);
    s.dataDir.clear();
}

}  // namespace replay
