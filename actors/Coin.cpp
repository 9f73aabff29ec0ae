// Coins.
#include "actors/Coin.h"

#include "app/GameSound.h"
#include "engine/core/Log.h"
#include "world/GameWorld.h"
#include "world/Player.h"

// A pick-up counts only when Item::use() accepts it; the sound then plays even without a player,
// while the coin needs one to receive it.
Coin* Coin::create() {
    return eng::createNode<Coin>();
}

bool Coin::init() {
    if (!Item::init()) {
        ENG_LOGE("Coin: init failed");
        return false;
    }
    return true;
}

bool Coin::use() {
    if (!Item::use()) return false;
    GameSound::playSound(GameSound::Sound::Coin);
    if (Player* dog = GameWorld::instance()->getPlayer()) dog->addCoin(1);
    return true;
}
