#include "engine/actions/InstantActions.h"

#include "engine/nodes/Node.h"

namespace eng {

namespace {
template <class T>
T* finish(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> callback) {
    auto* a = new CallFunc();
    a->mCallback = std::move(callback);
    return finish(a);
}

CallFunc* CallFunc::clone() const {
    return create(mCallback);
}

void CallFunc::update(float) {
    if (!mCallback) return;
    // The callback may drop the last other reference to this action (stopping it, removing its
    // node): keep ourselves, and so the function object, alive until it returns.
    retain();
    mCallback();
    release();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->mCleanup = cleanup;
    return finish(a);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(mCleanup);
}

void RemoveSelf::update(float) {
    if (mTarget) mTarget->removeFromParentAndCleanup(mCleanup);
}

Show* Show::create() {
    return finish(new Show());
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (mTarget) mTarget->setVisible(true);
}

Hide* Hide::create() {
    return finish(new Hide());
}
void Hide::update(float) {
    if (mTarget) mTarget->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return finish(new ToggleVisibility());
}
void ToggleVisibility::update(float) {
    if (mTarget) mTarget->setVisible(!mTarget->isVisible());
}

}  // namespace eng
