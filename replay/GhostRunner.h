// The ghost: the planet's best run (<data>/replays/best-<planet>.zwr, RunRecorder) drawn faintly
// with the run being played, when the setting "ghost" is on (UserGameData::isGhostOn, off by
// default). It is the best run's dog, pale and see-through, climbing its own course's lines along
// the track the replay carries (the dog every kTrackEvery steps), in the world's map coordinates so
// it scrolls with the course, beneath the ladder and the models.
//
// Lockstep: the ghost has a clock of the steps the run spends running. For a run without pauses
// that is the run's step itself (GameWorld::getRunStep); a pause, the dying animation and the
// continue offer freeze the ghost with the dog. The best run's own waits (its pauses, the
// tutorial's messages, its continue offers: stretches of the track where its dog stood still) are
// left out, so the ghost never stands waiting where the player is not. Between two track points the
// ghost moves in a straight line; past the last one (where the best run ended) it fades out.
//
// It only draws: no collision, no random draw, nothing recorded; a run plays and replays the same
// with the ghost or without. No ghost in the tutorial. A best file that is damaged, of another
// format, other game content or another planet gives no ghost, with one warning per file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "replay/ReplayFormat.h"
#include "world/RunGhost.h"

class GameModel;

namespace replay {

class GhostRunner : public RunGhost {
public:
    static constexpr const char* kLayerName = "ghostLayer";
    static constexpr const char* kGhostName = "ghost";
    // Faint: under half the dog's opacity, washed pale blue, so it reads as a ghost and never
    // as a second dog to steer.
    static constexpr uint8_t kOpacity = 120;
    static constexpr eng::Color3B kTint{190, 220, 255};
    // Steps over which the ghost fades out where the best run ended.
    static constexpr uint32_t kFadeSteps = 30;

    static GhostRunner* create();
    bool init() override;
    // The process's ghost, made the world's ghost layer on the first call (the app's launch).
    static GhostRunner* install();

    void ghostRunStarted(GameWorld& world) override;
    void ghostStepped(GameWorld& world) override;

    // --- what the run shows (tests, the developer)
    // A ghost plays in the current run (it may have faded out at the best run's end since).
    bool isPlaying() const { return mPlaying; }
    // The ghost's dog while a ghost plays (a child named kGhostName), else nullptr.
    GameModel* getGhostModel() const;
    // Steps of the ghost's clock in this run (the steps the run spent running).
    uint32_t getGhostStep() const { return mClock; }
    // Where the ghost is at a step of its clock, in map coordinates (its last point from the end on).
    eng::Vec2 positionAt(uint32_t step) const;
    // The clock's step at which the ghost reaches the best run's end.
    uint32_t endStep() const;
    // The best run's dog, as the replay names it.
    int getGhostDog() const { return mDog; }

private:
    // Reads and checks the planet's best run; true when it gives a ghost (mTrack filled).
    bool loadBest(int planet);
    // Logs why a best file gives no ghost, once for the same file.
    void refuse(int planet, uint64_t fileKey, const std::string& why);
    void stopPlaying();
    void place();

    bool mPlaying = false;
    bool mFrozen = false;
    uint32_t mClock = 0;
    // The ghost's path: the run's start, then the best run's track points without its waits; point
    // k is where the ghost is at step k x kTrackEvery of its clock.
    std::vector<eng::Vec2> mPoints;
    // The best file last read, as a key of its bytes, with its track and dog.
    int mLoadedPlanet = 0;
    uint64_t mLoadedKey = 0;
    std::vector<TrackPoint> mTrack;
    int mDog = 0;
    std::map<int, uint64_t> mRefused;  // planet -> key of the file last refused (warned once)
    eng::RefPtr<GameModel> mModel;
    std::string mModelCsb;
    int mShownAction = -1;  // GameModel::Action shown, -1: none yet
    bool mFacingRight = true;
};

}  // namespace replay
