// Slow motion (waits for the capsule button): every enemy in view is slowed by the capsule's
// percentage for the rest of its life; enemies that appear later are not. Used up at once.
#pragma once

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class SlowEffect : public ItemEffect {
public:
    static constexpr float kMinFactor = 0.2f;
    static constexpr float kMaxFactor = 0.8f;

    static SlowEffect* create();

    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }

    // value is the slow-down in percent: factor := (100 - value) / 100, kept within 0.2 to 0.8.
    void setMainProperty(float value) override;
    void onAttach() override { mActivated = 0; }
    void onDetach() override { mLayer = nullptr; }
    // Ends on the frame after its activation.
    bool shouldDetach() override { return mActivated != 0; }
    void activate() override;

    float getSpeedFactor() const { return mSpeedFactor; }
    bool isActivated() const { return mActivated != 0; }

    SlowEffect() : ItemEffect(Type::Slow) {}

protected:
    eng::RefPtr<ItemEffectUILayer> mLayer;  // none: the slow effect shows no panel
    // Without a capsule value: the mildest slow-down.
    float mSpeedFactor = kMaxFactor;
    int mActivated = 0;
};
