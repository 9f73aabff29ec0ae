// Base classes of actions: something that changes a node over time, stepped by the ActionManager.
//
// Timing rule (every action follows it): an action is started when it is run on a node; each
// following frame's action step adds that frame's dt to its elapsed time. A timed action with
// duration D is done on the first step where elapsed >= D (within 1e-6 s, to absorb float sums):
// with a fixed 1/60 s frame a 1 s action ends on its 60th step. An action run before the frame's
// action step (from a touch handler or a scheduled update) gets its first step in that frame; one
// run from inside an action step (a callback) gets its first step on the next frame.
#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh copy that can run on another node (not started).
    virtual Action* clone() const = 0;
    // The action that undoes this one, where that is defined (nullptr otherwise).
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action is removed before or after it finished.
    virtual void stop();
    // Advances by one frame's dt.
    virtual void step(float dt) {}
    // Applies progress t in [0, 1] (meaningful for timed actions).
    virtual void update(float t) {}

    Node* getTarget() const { return mTarget; }
    Node* getOriginalTarget() const { return mOriginalTarget; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

protected:
    Node* mTarget = nullptr;  // not retained: the manager keeps the target alive
    Node* mOriginalTarget = nullptr;
    int mTag = kInvalidTag;
};

// An action with a duration (instant actions have duration 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return mDuration; }
    void setDuration(float d) { mDuration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float mDuration = 0.f;
};

// Runs over a duration: step() accumulates dt and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return mElapsed; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double mElapsed = 0;
    bool mDone = false;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return mDone; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool mDone = false;
};

}  // namespace eng
