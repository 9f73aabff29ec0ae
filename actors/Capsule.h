// A capsule: collecting it flies its picture to the capsule button and then gives the dog an item
// effect of mItemEffectType with mItemEffectValue (the suit's capsule and level value). The model
// depends on the effect type; shield and star-magnet capsules have none but can still be collected.
#pragma once

#include <string>

#include "actors/Item.h"

class Capsule : public Item {
public:
    static Capsule* create();
    bool init() override;
    bool use() override;

    virtual float getItemEffectValue() const { return mItemEffectValue; }
    virtual void setItemEffectValue(float value) { mItemEffectValue = value; }
    virtual int getItemEffectType() const { return mItemEffectType; }
    // Stores the type and loads its model when it has one.
    void setItemEffectType(int type);

    // "item_invur.csb", "item_timestop.csb", "item_slow.csb", "item_missile1.csb" for types 1, 3, 4,
    // 6; empty for the others.
    static std::string getModelName(int effectType);
    // The collection effect's end: a new effect of the type, given the value, on the dog.
    static void applyItemEffect(int effectType, float value);

    Capsule() : Item(Type::Capsule) {}

protected:
    int mItemEffectType = 0;  // an ItemEffect::Type
    float mItemEffectValue = 0.f;
};
