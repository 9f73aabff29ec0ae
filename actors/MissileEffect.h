// Homing missiles (wait for the capsule button, may be pressed several times): each press fires one
// missile at each of the nearest active enemies within 300 units that no missile has targeted yet,
// as long as missiles are left. Used up when none is left. Shows a counter.
#pragma once

#include <set>

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class Enemy;

class MissileEffect : public ItemEffect {
public:
    static constexpr float kRange = 300.f;
    static constexpr const char* kIcon = "icon_missile.png";

    static MissileEffect* create();

    virtual int getMaxCount() const { return mMaxCount; }
    virtual void setMaxCount(int count) { mMaxCount = count; }
    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }

    // The number of missiles (truncated).
    void setMainProperty(float value) override { mMaxCount = static_cast<int>(value); }
    eng::Node* onCreateUI() override;
    void onAttach() override;
    void onDetach() override { mLayer = nullptr; }
    bool shouldDetach() override { return mMissilesLeft <= 0; }
    void activate() override;

    int getMissilesLeft() const { return mMissilesLeft; }
    const std::set<int>& getTargetedIDs() const { return mTargeted; }

    MissileEffect() : ItemEffect(Type::Missile) {}

protected:
    // One missile from the dog at the enemy, while one is left.
    void fireAt(Enemy* enemy);

    int mMaxCount = 0;
    eng::RefPtr<ItemEffectUILayer> mLayer;
    int mMissilesLeft = 0;
    std::set<int> mTargeted;  // object IDs of the enemies already fired at
};
