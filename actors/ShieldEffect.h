// The shield (acts on attach, reacts to hits): the dog wears a bubble with mMaxCount charges. A hit
// breaks one charge and starts one second of protection in which further hits cost nothing; the
// shield goes once no charge is left and the last protection second is over. Shows a counter.
#pragma once

#include "actors/ItemEffect.h"
#include "actors/ItemEffectUILayer.h"

class ShieldEffect : public ItemEffect {
public:
    static constexpr int kDefaultCount = 10;
    static constexpr float kProtectionTime = 1.f;
    static constexpr const char* kIcon = "icon_shield.png";
    static constexpr const char* kBubbleCsb = "status_shield.csb";
    static constexpr float kBubbleScale = 2.5f;

    static ShieldEffect* create();

    virtual ItemEffectUILayer* getLayer() const { return mLayer.get(); }
    virtual void setLayer(ItemEffectUILayer* layer) { mLayer = layer; }
    virtual int getMaxCount() const { return mMaxCount; }
    virtual void setMaxCount(int count) { mMaxCount = count; }

    // The number of charges (truncated).
    void setMainProperty(float value) override { mMaxCount = static_cast<int>(value); }
    eng::Node* onCreateUI() override;
    void onAttach() override;
    void onDetach() override;
    void onUpdate(float dt) override;
    bool shouldDetach() override { return mChargesLeft <= 0 && !mProtecting; }
    void onEvent(Event event) override;

    int getChargesLeft() const { return mChargesLeft; }
    bool isProtecting() const { return mProtecting; }

    ShieldEffect() : ItemEffect(Type::Shield) {}

protected:
    eng::RefPtr<ItemEffectUILayer> mLayer;
    int mMaxCount = kDefaultCount;
    int mChargesLeft = kDefaultCount;
    float mProtectionTimer = kProtectionTime;
    bool mProtecting = false;
};
