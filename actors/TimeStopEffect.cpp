// Time stop: every enemy (and every enemy made meanwhile) frozen for a while.
#include "actors/TimeStopEffect.h"

#include "actors/EnemyFactory.h"
#include "app/GameSound.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"

TimeStopEffect* TimeStopEffect::create() {
    return eng::createNode<TimeStopEffect>();
}

eng::Node* TimeStopEffect::onCreateUI() {
    mLayer = ItemEffectUILayer::create();
    if (!mLayer) return nullptr;
    mLayer->configAsTimer(kIcon, kTimerFormat, mMaxDuration);
    mLayer->setVisible(false);
    return mLayer.get();
}

void TimeStopEffect::onAttach() {
    mTimeLeft = mMaxDuration;
}

void TimeStopEffect::activate() {
    // The button is hidden once pressed; a second press (a key, a late tap) changes nothing.
    if (mActivated) return;
    mActivated = true;
    GameSound::playSound(GameSound::Sound::TimeStop);
    GameWorld* world = GameWorld::instance();
    if (ModelLayer* models = world->getModelLayer())
        models->applyEffectStatusToAllEnemy(EffectStatus::TimeStop);
    EnemyFactory::instance()->setDefaultEffectStatus(EffectStatus::TimeStop);
    world->disableCapsuleButton();
    if (mLayer) {
        mLayer->setVisible(true);
        mLayer->setValue(mTimeLeft);
    }
}

void TimeStopEffect::onUpdate(float dt) {
    if (!mActivated) return;
    mTimeLeft -= dt;
    if (mLayer) {
        mLayer->setVisible(true);
        mLayer->setValue(mTimeLeft);
    }
}

void TimeStopEffect::onDetach() {
    mLayer = nullptr;
    // Only a time stop that ran has enemies to release: an unused one replaced by another capsule
    // must not clear statuses it never set (enemies slowed earlier stay slowed).
    if (!mActivated) return;
    if (ModelLayer* models = GameWorld::instance()->getModelLayer()) models->removeEffectStatusFromAllEnemy();
    EnemyFactory::instance()->resetDefaultEffectStatus();
}
