// Time stop (waits for the capsule button): once activated, every enemy, including those created
// meanwhile, stands still for mMaxDuration seconds; then all move again. The timer panel appears on
// activation.
#pragma once

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class TimeStopEffect : public ItemEffect {
public:
    static constexpr float kDefaultDuration = 1.f;
    static constexpr const char* kIcon = "icon_timestop.png";
    static constexpr const char* kTimerFormat = "## sec";

    static TimeStopEffect* create();

    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }
    virtual float getMaxDuration() const { return mMaxDuration; }
    virtual void setMaxDuration(float duration) { mMaxDuration = duration; }

    // The duration in seconds.
    void setMainProperty(float value) override { mMaxDuration = value; }
    eng::Node* onCreateUI() override;
    void onAttach() override;
    void onDetach() override;
    void onUpdate(float dt) override;
    // Before activation the time stays full, so the effect waits for the button.
    bool shouldDetach() override { return mTimeLeft <= 0.f; }
    void activate() override;

    bool isActivated() const { return mActivated; }
    float getTimeLeft() const { return mTimeLeft; }

    TimeStopEffect() : ItemEffect(Type::TimeStop) {}

protected:
    eng::RefPtr<ItemEffectUILayer> mLayer;
    float mMaxDuration = kDefaultDuration;
    float mTimeLeft = kDefaultDuration;
    bool mActivated = false;
};
