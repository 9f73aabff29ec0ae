// A number that counts up in pops: every 0.05 s the value grows by a twentieth of the way per
// 0.8 s; each time its integer part changes the text shows it, pops to 1.7 times its scale and
// shrinks back, and a coin sound plays. The action's target can be another node than the text.
#pragma once

#include "engine/actions/Action.h"

namespace eng::ui {
class Text;
}

class PopTextAction : public eng::ActionInterval {
public:
    static constexpr float kTickInterval = 0.05f;
    static constexpr float kCountDuration = 0.8f;
    static constexpr float kPopScale = 1.7f;
    static constexpr float kPopBackDuration = 0.25f;
    static constexpr int kPopBackTag = 0x707;

    static PopTextAction* create(eng::ui::Text* text, int from, int to);
    bool initWithText(eng::ui::Text* text, int from, int to);

    bool isDone() const override { return mDone; }
    void startWithTarget(eng::Node* target) override;
    void step(float dt) override;
    PopTextAction* clone() const override;

    int getShownValue() const { return mShownValue; }
    float getCurrent() const { return mCurrent; }

protected:
    PopTextAction() = default;

    int mFrom = 0;
    int mTo = 0;
    float mTickTimer = 0.f;
    float mBaseScale = 1.f;
    float mStep = 0.f;
    float mCurrent = 0.f;
    int mShownValue = 0;
    eng::ui::Text* mText = nullptr;  // not owned
    // mDone is the interval action's own flag; this action sets it when the count reaches mTo.
};
