// Stars: the double-star chance and the magnet's homing.
#include "actors/Star.h"

#include "app/GameSound.h"
#include "engine/core/Log.h"
#include "util/GeometryHelper.h"
#include "util/RandomHelper.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"

Star* Star::create() {
    return eng::createNode<Star>();
}

bool Star::init() {
    if (!Item::init()) {
        ENG_LOGE("Star: init failed");
        return false;
    }
    setup(kModel);
    return true;
}

void Star::update(float dt) {
    // Homing replaces Item::update() altogether; the base update does not run while the star is
    // drawn to the dog.
    if (!mMoveToPlayer) {
        Item::update(dt);
        return;
    }
    Player* dog = GameWorld::instance()->getPlayer();
    if (!dog) {
        ENG_LOGD("Star.moveTowardPlayer: player is null");
        // The star waits where it is and keeps its homing flag, so it flies on once there is a
        // player again.
        return;
    }
    setPosition(kelvane::GeometryHelper::calculateNewTracePosition(getPosition(), dog->getCenterPosition(),
                                                                   static_cast<float>(mVelocity), dt, false));
}

// The base goes first, and if it fails the pool lets the star go, so its fields no longer matter.
// Without the resets a reused star would still home on the dog from its last use, at the speed it
// had then.
bool Star::restoreAsLoaded() {
    if (!Item::restoreAsLoaded()) return false;
    mMoveToPlayer = false;
    mVelocity = kDefaultVelocity;
    return true;
}

bool Star::use() {
    // When the base refuses the use, there is no sound, no random draw and no coin.
    if (!Item::use()) return false;
    GameSound::playStarSound();
    int count = 1;
    if (canTriggerDoubleStar()) {
        count = 2;
        showDoubleStarEffect();
    }
    GameWorld::instance()->collectCoin(count);
    return true;
}

bool Star::canTriggerDoubleStar() {
    // Drawn before the player is looked up, so each call uses one random number whether or not
    // there is a dog. The rate is cut to a whole percent: 12.9 counts as 12 and doubles for r from
    // 1 to 12, while 0 never doubles.
    const int r = kelvane::RandomHelper::randomBetween(1, 100);
    Player* dog = GameWorld::instance()->getPlayer();
    const int rate = dog ? static_cast<int>(dog->getDoubleStarRate()) : 0;
    return rate >= r;
}

void Star::showDoubleStarEffect() {
    if (EffectLayer* effects = GameWorld::instance()->getEffectLayer()) {
        effects->showDoubleStarEffect(getPosition() + eng::Vec2{0.f, kDoubleStarRise});
    }
}
