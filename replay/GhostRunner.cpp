#include "replay/GhostRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "actors/GameModel.h"
#include "app/GameRes.h"
#include "engine/core/Log.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "replay/ContentHash.h"
#include "replay/RunRecorder.h"
#include "world/GameWorld.h"
#include "world/Player.h"

namespace replay {

namespace {

// Tells a best file read before from a new one.
uint64_t keyOf(const std::vector<uint8_t>& bytes) {
    return hashOfBytes(bytes.data(), bytes.size()) ^ bytes.size();
}

bool fileMissing(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file) {
        std::fclose(file);
        return false;
    }
    return errno == ENOENT;
}

}  // namespace

GhostRunner* GhostRunner::create() {
    return eng::createNode<GhostRunner>();
}

GhostRunner* GhostRunner::install() {
    // The world keeps its ghost as a child for the process; a second launch finds it there.
    GameWorld* world = GameWorld::instance();
    if (auto* ghost = dynamic_cast<GhostRunner*>(world->getRunGhost())) return ghost;
    GhostRunner* ghost = create();
    if (ghost) world->setRunGhost(ghost);
    return ghost;
}

bool GhostRunner::init() {
    if (!RunGhost::init()) return false;
    setName(kLayerName);
    return true;
}

GameModel* GhostRunner::getGhostModel() const {
    return mPlaying ? mModel.get() : nullptr;
}

void GhostRunner::stopPlaying() {
    mPlaying = false;
    mPoints.clear();
    mClock = 0;
    if (mModel) mModel->removeFromParent();
}

void GhostRunner::refuse(int planet, uint64_t fileKey, const std::string& why) {
    auto it = mRefused.find(planet);
    if (it != mRefused.end() && it->second == fileKey) return;
    mRefused[planet] = fileKey;
    ENG_LOGW("GhostRunner: the best run of planet %d gives no ghost: %s", planet, why.c_str());
}

bool GhostRunner::loadBest(int planet) {
    const std::string path = RunRecorder::bestFile(planet);
    std::vector<uint8_t> bytes;
    const ReadResult read = readReplayBytes(path, bytes);
    if (!read.ok()) {
        // No best run yet is no fault; a file that cannot be read is.
        if (!fileMissing(path)) refuse(planet, 0, read.message);
        return false;
    }
    const uint64_t key = keyOf(bytes);
    if (key == mLoadedKey && planet == mLoadedPlanet && !mTrack.empty()) return true;
    Replay best;
    const ReadResult decoded = decodeReplay(bytes.data(), bytes.size(), best);
    std::string why;
    if (!decoded.ok()) {
        why = decoded.message;
    } else if (best.contentHash != currentContentHash()) {
        why = "it was played with other game content";
    } else if (best.setup.planet != planet) {
        why = "it is a run of planet " + std::to_string(best.setup.planet);
    } else if (best.track.empty()) {
        why = "it has no track";
    }
    if (!why.empty()) {
        refuse(planet, key, why);
        return false;
    }
    mLoadedPlanet = planet;
    mLoadedKey = key;
    mTrack = std::move(best.track);
    mDog = best.setup.dog;
    return true;
}

void GhostRunner::ghostRunStarted(GameWorld& world) {
    stopPlaying();
    const RunSetup& run = world.getRunSetup();
    Player* dog = world.getPlayer();
    UserGameData* settings = GameManager::instance()->getUserData();
    // The tutorial shows its own guide, not a ghost.
    if (!dog || run.tutorial || !settings || !settings->isGhostOn()) return;
    if (!loadBest(run.planet)) return;

    // The path, from where this run's dog starts (the best run started there too: the same
    // planet's ladder), through the best run's track with the points where its dog stood still
    // left out: those were waits (a pause, a message, the continue offer), not climbing.
    mPoints.reserve(mTrack.size() + 1);
    mPoints.push_back(dog->getPosition());
    for (const TrackPoint& p : mTrack) {
        const eng::Vec2 at{p.x, p.y};
        if (at != mPoints.back()) mPoints.push_back(at);
    }

    // The best run's dog; the selected one when the catalogue no longer has it.
    const DogData* data = DogManager::instance()->getDogData(mDog);
    const std::string csb =
        data ? GameRes::getCharacterCsbName(data->getAnimeID()) : GameRes::getSelectedCharacterCsb();
    if (!mModel || csb != mModelCsb) {
        mModel = GameModel::create();
        if (!mModel) return;
        mModel->setName(kGhostName);
        mModelCsb = csb;
        mShownAction = -1;
    }
    // As large as the dog; set before the look so its content size follows.
    mModel->setScale(std::fabs(dog->getScaleY()));
    mModel->setup(csb, GameModel::Action::Climb);
    mShownAction = static_cast<int>(GameModel::Action::Climb);
    mFacingRight = true;
    mModel->setColor(kTint);
    mModel->setOpacity(kOpacity);
    mModel->setVisible(true);
    mModel->resume();
    mFrozen = false;
    addChild(mModel);
    mPlaying = true;
    ENG_LOGI("GhostRunner: the best run of planet %d plays as a ghost (%zu points)", run.planet,
             mPoints.size());
    place();
}

uint32_t GhostRunner::endStep() const {
    return mPoints.empty() ? 0 : static_cast<uint32_t>(mPoints.size() - 1) * kTrackEvery;
}

eng::Vec2 GhostRunner::positionAt(uint32_t step) const {
    if (mPoints.empty()) return {};
    const size_t k = step / kTrackEvery;
    if (k + 1 >= mPoints.size()) return mPoints.back();
    const float f = static_cast<float>(step % kTrackEvery) / static_cast<float>(kTrackEvery);
    return mPoints[k] + (mPoints[k + 1] - mPoints[k]) * f;
}

void GhostRunner::ghostStepped(GameWorld& world) {
    if (!mPlaying) return;
    // The clock runs while the run does; paused, dying or at the continue offer the ghost waits,
    // its animation too.
    const bool running = world.getState() == GameWorld::State::Running;
    if (running == mFrozen) {
        mFrozen = !running;
        if (mFrozen)
            mModel->pause();
        else
            mModel->resume();
    }
    if (!running) return;
    ++mClock;
    place();
}

void GhostRunner::place() {
    if (!mModel) return;
    mModel->setPosition(positionAt(mClock));
    const uint32_t end = endStep();
    if (mClock >= end) {
        // Where the best run ended: it stops there and fades out.
        const uint32_t since = mClock - end;
        if (since >= kFadeSteps) {
            mModel->setVisible(false);
            return;
        }
        if (since == 0) mModel->pause();
        mModel->setOpacity(static_cast<uint8_t>(kOpacity * (kFadeSteps - since) / kFadeSteps));
        return;
    }
    // Climbing or walking a slope, as the dog's own animation does, facing where it goes.
    const size_t k = mClock / kTrackEvery;
    const eng::Vec2 d = mPoints[k + 1] - mPoints[k];
    const bool walking = std::fabs(d.x) > std::fabs(d.y);
    const int action = static_cast<int>(walking ? GameModel::Action::Walk : GameModel::Action::Climb);
    if (action != mShownAction) {
        mShownAction = action;
        mModel->setAction(static_cast<GameModel::Action>(action));
    }
    if (walking && (d.x > 0.f) != mFacingRight) {
        mFacingRight = d.x > 0.f;
        mModel->setFace(mFacingRight);
    }
}

}  // namespace replay
