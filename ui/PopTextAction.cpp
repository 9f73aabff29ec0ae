/*
 * Counts a number up on a text in fixed ticks. startWithTarget sets the count back to its start,
 * so the action can run again, and step then advances it. Only a change of the whole number
 * touches the text and plays the sound.
 */
#include "ui/PopTextAction.h"

#include <cmath>
#include <string>

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "engine/ui/Text.h"

PopTextAction* PopTextAction::create(eng::ui::Text* text, int from, int to) {
    auto* action = new PopTextAction();
    if (!action->initWithText(text, from, to)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// The text is held by a plain pointer, so it must outlive the action.
bool PopTextAction::initWithText(eng::ui::Text* text, int from, int to) {
    // The count has no fixed duration: it ends when the value reaches `to`.
    if (!initWithDuration(0.f)) return false;
    mText = text;
    mFrom = from;
    mTo = to;
    mDone = false;
    return true;
}

PopTextAction* PopTextAction::clone() const {
    return create(mText, mFrom, mTo);
}

void PopTextAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    mDone = false;
    // Pops are scaled from this saved value, so one that interrupts another does not grow the text
    // further.
    mBaseScale = mText ? mText->getScale() : 1.f;
    // From 0 to 100 this is 6.25 per tick.
    mStep = float(mTo - mFrom) * kTickInterval / kCountDuration;
    mTickTimer = 0.f;
    mCurrent = float(mFrom);
    mShownValue = mFrom;
}

void PopTextAction::step(float dt) {
    // The timer starts at 0, so the first step ticks at once; a long frame still gives one tick.
    mTickTimer -= dt;
    if (mTickTimer > 0.f) return;
    mTickTimer = kTickInterval;
    mCurrent += mStep;
    if (mCurrent > float(mTo)) {
        mCurrent = float(mTo);
        mDone = true;
    }
    const int value = static_cast<int>(mCurrent);
    if (value == mShownValue) return;
    mShownValue = value;
    if (!mText) return;
    // Stopping every action of the text would stop this one too when it runs on the text itself.
    if (getTarget() == mText) {
        mText->stopAllActionsByTag(kPopBackTag);
    } else {
        mText->stopAllActions();
    }
    mText->setScale(mBaseScale * kPopScale);
    eng::Action* back = eng::ScaleTo::create(kPopBackDuration, mBaseScale);
    back->setTag(kPopBackTag);
    mText->runAction(back);
    mText->setString(std::to_string(mShownValue));
    GameSound::playSound(GameSound::Sound::Coin5);
}
