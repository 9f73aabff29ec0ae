// The older one-point collectable of the random generation mode; it has no model of its own.
#pragma once

#include "actors/Item.h"

class Coin : public Item {
public:
    static Coin* create();
    bool init() override;
    // "coin_1.mp3" and one coin for the dog.
    bool use() override;

    Coin() : Item(Type::Coin) {}
};
