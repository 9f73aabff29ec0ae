// Energy potions.
#include "actors/EnergyPotion.h"

#include "app/GameSound.h"
#include "engine/core/Log.h"
#include "world/GameWorld.h"

EnergyPotion* EnergyPotion::create() {
    return eng::createNode<EnergyPotion>();
}

bool EnergyPotion::init() {
    if (!Item::init()) {
        ENG_LOGE("EnergyPotion: init failed");
        return false;
    }
    setup(kModel);
    return true;
}

bool EnergyPotion::use() {
    // The base class decides first: when it refuses, no sound plays and the game world is not
    // told, so a refused potion restores nothing.
    if (!Item::use()) return false;
    GameSound::playSound(GameSound::Sound::RestoreEnergy);
    GameWorld::instance()->consumeEnergyPotion();
    return true;
}
