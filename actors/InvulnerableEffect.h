// Invulnerability (acts on attach): for mMaxDuration seconds the dog glows and knocks away every
// enemy it touches. Shows a timer panel.
#pragma once

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class InvulnerableEffect : public ItemEffect {
public:
    static constexpr float kDefaultDuration = 6.f;
    static constexpr const char* kIcon = "icon_invulnerable.png";
    static constexpr const char* kTimerFormat = "## sec";

    static InvulnerableEffect* create();

    virtual float getMaxDuration() const { return mMaxDuration; }
    virtual void setMaxDuration(float duration) { mMaxDuration = duration; }
    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }

    // The duration in seconds.
    void setMainProperty(float value) override { mMaxDuration = value; }
    eng::Node* onCreateUI() override;
    void onAttach() override;
    void onDetach() override;
    void onUpdate(float dt) override;
    bool shouldDetach() override { return mTimeLeft <= 0.f; }

    float getTimeLeft() const { return mTimeLeft; }

    InvulnerableEffect() : ItemEffect(Type::Invulnerable) {}

protected:
    float mMaxDuration = kDefaultDuration;
    eng::RefPtr<ItemEffectUILayer> mLayer;
    float mTimeLeft = kDefaultDuration;
};
