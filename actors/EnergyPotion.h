// An energy potion ("item01.csb"): refills the dog's drawing energy through the game world.
#pragma once

#include "actors/Item.h"

class EnergyPotion : public Item {
public:
    static constexpr const char* kModel = "item01.csb";

    static EnergyPotion* create();
    bool init() override;
    bool use() override;

    EnergyPotion() : Item(Type::EnergyPotion) {}
};
