// Slow motion on the enemies in view.
#include "actors/SlowEffect.h"

#include <algorithm>

#include "app/GameSound.h"
#include "world/EffectLayer.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"

SlowEffect* SlowEffect::create() {
    return eng::createNode<SlowEffect>();
}

void SlowEffect::setMainProperty(float value) {
    const float factor = (100.f - value) / 100.f;
    // A value of 30 gives 0.7. The limits catch the extremes: 90 would give 0.1 and becomes 0.2,
    // while 0 would give 1 and becomes 0.8, so some slowing always remains.
    mSpeedFactor = std::min(kMaxFactor, std::max(kMinFactor, factor));
}

void SlowEffect::activate() {
    // A second press before the effect detaches does nothing. The same flag is what shouldDetach()
    // reads, and onAttach() clears it.
    if (mActivated != 0) return;
    mActivated = 1;
    GameWorld* world = GameWorld::instance();
    if (EffectLayer* effects = world->getEffectLayer()) effects->showSlowEffect();
    GameSound::playSound(GameSound::Sound::TimeSlow);
    if (ModelLayer* models = world->getModelLayer()) {
        for (MovableModel* enemy : models->getVisualEnemyList()) {
            enemy->setSlowFactor(mSpeedFactor);
            enemy->setEffectStatus(EffectStatus::Slow);
        }
    }
    world->disableCapsuleButton();
}
