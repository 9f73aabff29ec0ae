// Homing missiles: flight, facing, explosion and knock-back.
#include "actors/Missile.h"
#include "engine/core/StableMath.h"

#include <cmath>

#include "actors/Enemy.h"
#include "engine/core/Log.h"
#include "util/GeometryHelper.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"

using kelvane::GeometryHelper;

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

Missile::Missile() : Item(Type::Missile) {}

Missile::~Missile() {
    ENG_LOGD("Destruction of Missile");
}

Missile* Missile::create() {
    return eng::createNode<Missile>();
}

bool Missile::init() {
    if (!Item::init()) {
        ENG_LOGE("Missile: init failed");
        return false;
    }
    setup(kModel);
    setScale(kScale);
    return true;
}

Enemy* Missile::getTargetEnemy() const {
    return mTargetEnemy.get();
}

void Missile::setTargetEnemy(Enemy* enemy) {
    mTargetEnemy = enemy;
}

void Missile::update(float dt) {
    // Without a target the missile neither moves nor turns, but the removal test below still runs.
    if (mTargetEnemy && !mHit) {
        const eng::Vec2 target = mTargetEnemy->getCenterPosition();
        setPosition(GeometryHelper::calculateNewTracePosition(getPosition(), target, mVelocity, dt, false));
        // The speed grows after the move, so a step uses the speed from before it: with dt 0.1 the
        // first step flies at 200 and the next at 225.
        mVelocity += dt * mAcceler;
        const eng::Vec2 p = getPosition();
        // Measured from the new position, so the picture faces the target as seen after this step.
        // The sign is flipped for setRotation(): a target straight above gives 90 degrees here and
        // a rotation of -90.
        const float angle = eng::smath::atan2f(target.y - p.y, target.x - p.x) * kDegreesPerRadian;
        ENG_LOGD("angle: %.2f", static_cast<double>(angle));
        setRotation(-angle);
        // A hit sets mHit, which makes shouldRemove() true below, so the missile leaves the layer
        // in the same update that it explodes.
        if (getBoundingBox().intersectsRect(mTargetEnemy->getBoundingBox())) handleCollision();
    }
    if (shouldRemove()) {
        // The layer may drop the last reference: nothing of this object is touched afterwards.
        eng::RefPtr<Missile> keep(this);
        if (ModelLayer* models = GameWorld::instance()->getModelLayer()) models->removeItem(this);
    }
}

void Missile::handleCollision() {
    if (!mTargetEnemy) return;
    // Set before the check for an active enemy, so the missile is used up and explodes even if
    // another one knocked that enemy away first.
    mHit = true;
    GameWorld* world = GameWorld::instance();
    if (EffectLayer* effects = world->getEffectLayer())
        effects->showEffect(GameRes::Particle::Explode, getPosition());
    // An enemy already knocked away (or gone) is not knocked or counted a second time.
    if (!mTargetEnemy->isActive()) return;
    const float angle = GeometryHelper::findAngleRadian(getPosition(), mTargetEnemy->getPosition());
    // The push points from the missile to the enemy and grows with the flight: at speed 200 its
    // strength is 300, at 400 it is 600.
    const eng::Vec2 push = GeometryHelper::resolveVec2(kKnockFactor * mVelocity, angle);
    // Hit enemies always fly upward.
    mTargetEnemy->beHit(eng::Vec2{push.x, std::fabs(push.y)}, true);
}

bool Missile::shouldRemove() const {
    if (mHit) return true;
    const eng::Rect box = getBoundingBox();
    // Tests a 10 by 10 box at the lower corner of the bounding box instead of the whole picture,
    // so the missile's own size does not delay its removal.
    return !GameWorld::instance()->isRectVisible(
        eng::Rect{box.origin.x, box.origin.y, kVisibleBox, kVisibleBox});
}
