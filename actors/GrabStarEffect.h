// The star magnet (acts by itself): every mDuration whole seconds it pulls one visible star at or
// above the dog toward the dog. It never ends by itself; it stays until replaced or the run resets.
#pragma once

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class GrabStarEffect : public ItemEffect {
public:
    static constexpr float kDefaultDuration = 5.f;
    static constexpr const char* kMagnetCsb = "status_magnet.csb";
    static constexpr float kMagnetScale = 5.f;

    static GrabStarEffect* create();

    virtual float getDuration() const { return mDuration; }
    virtual void setDuration(float duration) { mDuration = duration; }
    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }

    // The grab interval, truncated to whole seconds.
    void setMainProperty(float value) override { mDuration = static_cast<float>(static_cast<int>(value)); }
    void onAttach() override;
    void onDetach() override;
    void onUpdate(float dt) override;

    float getCooldown() const { return mCooldown; }

    GrabStarEffect() : ItemEffect(Type::GrabStar) {}

protected:
    float mDuration = kDefaultDuration;
    eng::RefPtr<ItemEffectUILayer> mLayer;  // none: the magnet shows no panel
    float mCooldown = kDefaultDuration;
};
