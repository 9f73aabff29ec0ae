// Homing missiles at the nearest enemies, never twice at the same one.
#include "actors/MissileEffect.h"

#include "actors/Enemy.h"
#include "actors/Missile.h"
#include "app/GameSound.h"
#include "world/GameWorld.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

MissileEffect* MissileEffect::create() {
    return eng::createNode<MissileEffect>();
}

eng::Node* MissileEffect::onCreateUI() {
    mLayer = ItemEffectUILayer::create();
    if (!mLayer) return nullptr;
    mLayer->configAsCounter(kIcon, mMaxCount);
    return mLayer.get();
}

void MissileEffect::onAttach() {
    // The count is copied here, so setMainProperty() must come before attaching; a later change of
    // mMaxCount does not alter the missiles left.
    mMissilesLeft = mMaxCount;
    if (mLayer) mLayer->setValue(static_cast<float>(mMissilesLeft));
}

void MissileEffect::activate() {
    ModelLayer* models = GameWorld::instance()->getModelLayer();
    if (models) {
        // Asks for up to mMaxCount enemies, not for the missiles left; fireAt() does the limiting.
        // With 1 of 3 left and three enemies found, the first gets the missile and the other two
        // calls return at once.
        for (MovableModel* model : models->getNearestEnemy(kRange, mMaxCount, mTargeted)) {
            if (auto* enemy = dynamic_cast<Enemy*>(model)) fireAt(enemy);
        }
    }
    if (mLayer) mLayer->setValue(static_cast<float>(mMissilesLeft));
}

void MissileEffect::fireAt(Enemy* enemy) {
    if (mMissilesLeft <= 0 || !mPlayer || !enemy) return;
    ModelLayer* models = GameWorld::instance()->getModelLayer();
    Missile* missile = Missile::create();
    // Checked before the sound, the target set and the count, so a shot that cannot be made costs
    // no missile and leaves the enemy open to a later press.
    if (!models || !missile) return;
    GameSound::playSound(GameSound::Sound::Missile);
    missile->setPosition(mPlayer->getPosition());
    missile->setTargetEnemy(enemy);
    models->addItem(missile);
    mTargeted.insert(enemy->getObjectID());
    --mMissilesLeft;
}
