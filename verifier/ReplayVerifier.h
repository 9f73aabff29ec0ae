// Verifying runs from their replays, for a server that links the game's headless core: the replay's
// bytes in, the run's result out, played again by the real game (headless, no window, no sound)
// on this build's assets. A replay made with other content or another format is refused with the
// reason; so is a damaged, oversized or endless one (bounded in time and memory).
//
// One verification at a time per process: the game's world, screens and director are singletons of
// the process, so the calls must come from one thread (the first call's thread; use one process per
// core to verify in parallel). The game is booted once, by initVerifier or the first verifyReplay,
// and each verification starts a fresh run on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

struct Verification {
    bool ok = false;     // the replay played to the end of its run
    std::string reason;  // when not ok: why (refused, damaged, did not end as recorded)
    // The run's setup, from the replay.
    uint32_t seed = 0;
    int planet = 0;
    int dog = 0;
    int suitLevel = 0;
    int mastery[4] = {};  // energy, regeneration, double star, line cost levels
    // The run as played again here.
    int distance = 0;  // whole metres: the score
    int stars = 0;
    int kills = 0;
    int lines = 0;
    int revives = 0;
    uint32_t steps = 0;        // simulation steps of 1/60 s
    double gameSeconds = 0.0;  // steps / 60
    bool quit = false;         // the run was given up from the pause dialog
    // What the recording game said the run came to (not trusted; compare with the above).
    bool hasClaim = false;
    int claimedDistance = 0;
    int claimedStars = 0;
};

// Boots the headless game on the assets in `assetsDir` (the game's own assets folder) with a
// private temporary data directory, removed again by shutdownVerifier or at exit. False with the
// reason when the game cannot start. Calling it again does nothing.
bool initVerifier(const std::string& assetsDir, std::string* error = nullptr);
// Plays the replay again; initVerifier must have succeeded.
Verification verifyReplay(const uint8_t* data, size_t size);
// The game's result as one JSON line, with the autoplay's fields:
// {"seed":..,"planet":..,"dog":..,"distance":..,"stars":..,"kills":..,"lines":..,"potions":..,
//  "capsules":..,"revives":..,"frames":..,"endMap":..}
std::string lastRunJson();
void shutdownVerifier();

}  // namespace replay
