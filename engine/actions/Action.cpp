/*
 * Turns frame deltas into progress: a timed action sums dt in a double and passes update() a
 * fraction clamped to [0, 1], an instant one gets update(1) on its first step, and starting either
 * again resets it.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

void Action::startWithTarget(Node* target) {
    mTarget = target;
    mOriginalTarget = target;
}

void Action::stop() { mTarget = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    mDuration = std::max(0.f, d);
    mElapsed = 0;
    mDone = false;
    return true;
}

bool ActionInterval::isDone() const { return mDone; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mElapsed = 0;
    mDone = false;
}

void ActionInterval::step(float dt) {
    mElapsed += dt;
    float t = 1.f;
    // A zero duration skips the division; 0.5 s of 2 s gives t = 0.25.
    if (mDuration > 0.f && mElapsed + kTimeEpsilon < mDuration) {
        t = static_cast<float>(mElapsed / mDuration);
    } else {
        mDone = true;
    }
    update(std::min(1.f, std::max(0.f, t)));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mDone = false;
}

void ActionInstant::step(float dt) {
    mDone = true;
    update(1.f);
}

}  // namespace eng
