// Actions that happen at once: callbacks, visibility switches and removing the node.
// Run on their own they act on their first step; inside a sequence, on the step where the
// sequence reaches them. Each create() returns an autoreleased action.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace eng {

// Calls a function. reverse() is a copy (a callback has no opposite).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;

protected:
    CallFunc() = default;
    std::function<void()> mCallback;
};

// Removes the node from its parent. With cleanup (the default) that also stops every action of
// the node and its subtree, so nothing after RemoveSelf in the same sequence runs.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override { return clone(); }
    void update(float t) override;

protected:
    RemoveSelf() = default;
    bool mCleanup = true;
};

class Hide;

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override { return Show::create(); }
    void update(float t) override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override { return create(); }
    ToggleVisibility* reverse() const override { return create(); }
    void update(float t) override;

protected:
    ToggleVisibility() = default;
};

}  // namespace eng
