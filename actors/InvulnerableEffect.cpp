// Invulnerability: the looping glow, the status that knocks enemies away, the timer.
#include "actors/InvulnerableEffect.h"

#include "app/GameRes.h"
#include "app/GameSound.h"
#include "world/Player.h"

namespace {
const eng::Vec2 kGlowOffset{0.f, -120.f};
}

InvulnerableEffect* InvulnerableEffect::create() {
    return eng::createNode<InvulnerableEffect>();
}

eng::Node* InvulnerableEffect::onCreateUI() {
    mLayer = ItemEffectUILayer::create();
    if (!mLayer) return nullptr;
    mLayer->configAsTimer(kIcon, kTimerFormat, mMaxDuration);
    return mLayer.get();
}

void InvulnerableEffect::onAttach() {
    mTimeLeft = mMaxDuration;
    if (mPlayer) {
        // A looping particle: it becomes the dog's visual effect until removed.
        mPlayer->addParticleEffect(GameRes::Particle::Invulnerable, kGlowOffset);
        mPlayer->setEffectStatus(EffectStatus::Invulnerable);
    }
    GameSound::playSound(GameSound::Sound::PoolDog);
    if (mLayer) mLayer->setValue(mTimeLeft);
}

void InvulnerableEffect::onUpdate(float dt) {
    mTimeLeft -= dt;
    if (mLayer) mLayer->setValue(mTimeLeft);
}

void InvulnerableEffect::onDetach() {
    if (mPlayer) {
        mPlayer->removeEffectStatus();
        mPlayer->removeVisualEffect();
    }
    mLayer = nullptr;
}
