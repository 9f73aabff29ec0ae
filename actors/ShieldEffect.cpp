// The shield: bubble, charges, the protection second after a break.
#include "actors/ShieldEffect.h"

#include "app/GameRes.h"
#include "app/GameSound.h"
#include "world/Player.h"

ShieldEffect* ShieldEffect::create() {
    return eng::createNode<ShieldEffect>();
}

eng::Node* ShieldEffect::onCreateUI() {
    mLayer = ItemEffectUILayer::create();
    if (!mLayer) return nullptr;
    mLayer->configAsCounter(kIcon, mMaxCount);
    return mLayer.get();
}

void ShieldEffect::onAttach() {
    // Taken from mMaxCount at this moment, so the capsule's value must be set before the effect is
    // attached.
    mChargesLeft = mMaxCount;
    if (mPlayer) {
        mPlayer->setEffectStatus(EffectStatus::Shield);
        mPlayer->addCsbAnimeByName(kBubbleCsb, true, kBubbleScale, eng::Vec2::ZERO);
        mPlayer->playCsbAnime(kBubbleCsb, "active", true, false);
    }
    if (mLayer) mLayer->setValue(static_cast<float>(mChargesLeft));
}

void ShieldEffect::onEvent(Event event) {
    if (event != Event::Hit) return;
    // Hits during protection change neither the charges nor the timer. With 3 charges and hits at
    // 0, 0.5 and 1.2 seconds, the first and the last each cost one and 1 is left.
    if (!mProtecting) {
        GameSound::playSound(GameSound::Sound::ShieldBreak);
        mProtecting = true;
        mProtectionTimer = kProtectionTime;
        --mChargesLeft;
        if (mPlayer) mPlayer->addParticleEffect(GameRes::Particle::ShieldBreak, eng::Vec2::ZERO);
        if (mLayer) mLayer->setValue(static_cast<float>(mChargesLeft));
    }
    update(0.f);
}

void ShieldEffect::onUpdate(float dt) {
    if (!mProtecting) return;
    mProtectionTimer -= dt;
    // After the last charge breaks, shouldDetach() stays false until this clears the flag, so the
    // final break gives its full second too.
    if (mProtectionTimer <= 0.f) mProtecting = false;
}

void ShieldEffect::onDetach() {
    if (mPlayer) {
        mPlayer->removeEffectStatus();
        mPlayer->removeCsbAnimeByName(kBubbleCsb);
    }
    GameSound::playSound(GameSound::Sound::ShieldHit);
    // Drops this effect's hold on the panel, which can be reused once nothing else holds it.
    mLayer = nullptr;
}
