// The star magnet: a grab every interval, retried each frame while no star qualifies.
#include "actors/GrabStarEffect.h"

#include <algorithm>

#include "actors/Star.h"
#include "engine/core/Log.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {
const eng::Vec2 kMagnetOffset{0.f, 50.f};
}

GrabStarEffect* GrabStarEffect::create() {
    return eng::createNode<GrabStarEffect>();
}

void GrabStarEffect::onAttach() {
    mCooldown = mDuration;
    if (!mPlayer) return;
    mPlayer->addCsbAnimeByName(kMagnetCsb, false, kMagnetScale, kMagnetOffset);
    mPlayer->setCsbAnimeVisible(kMagnetCsb, false);
}

void GrabStarEffect::onUpdate(float dt) {
    mCooldown = std::max(0.f, mCooldown - dt);
    if (mCooldown > 0.f || !mPlayer) return;
    ModelLayer* models = GameWorld::instance()->getModelLayer();
    if (!models) return;
    const float dogY = mPlayer->getPositionY();
    for (GameModel* item : models->getVisibleStarList()) {
        auto* star = dynamic_cast<Star*>(item);
        // A star already collected (playing its consume animation) is not worth a grab.
        if (!star || star->isUsed() || star->getMoveToPlayer() || star->getPositionY() < dogY) continue;
        ENG_LOGD("GrabStarEffect is activate!!");
        // Shown by its animation; played only for a real grab so that the retries of a frame
        // without a star do not restart it.
        mPlayer->playCsbAnime(kMagnetCsb, "active", false, false);
        star->setMoveToPlayer(true);
        mCooldown = mDuration;
        return;
    }
    // No star qualifies: the cooldown stays 0 and the grab is tried again next frame.
}

void GrabStarEffect::onDetach() {
    if (mPlayer) mPlayer->removeCsbAnimeByName(kMagnetCsb);
    mLayer = nullptr;
}
