// Timed actions that change one property of their node: opacity, position, scale, rotation,
// visibility blinking, and the plain delay.
//
// Each create() returns an autoreleased action; clone() and reverse() return autoreleased actions
// too (reverse() is nullptr where the undoing action is not defined without knowing the start).
// Every "To" action reads the node's value when it starts and interpolates from there, so it can
// be run again, or after other actions, and still lands on its target exactly.
#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/core/Math.h"

namespace eng {

// Opacity from the value at start to `opacity` (0-255), rounded to the nearest step.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    uint8_t getTargetOpacity() const { return mTo; }

protected:
    FadeTo() = default;
    uint8_t mFrom = 0;
    uint8_t mTo = 0;
};

// FadeTo 255; reverse() is FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

// FadeTo 0; reverse() is FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

// Moves by a delta. Position changes made by others while it runs are kept (moves add up), so
// two MoveBy on one node, or a MoveBy on a node the game also moves, combine.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    Vec2 mDelta;
    Vec2 mStart;
    Vec2 mPrevious;
};

// Moves from the position at start straight to `position`, landing on it exactly.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;
    Vec2 mStart;
    Vec2 mEnd;
};

// Scales from the scale at start to (sx, sy), landing on it exactly.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    float mStartX = 1.f, mStartY = 1.f;
    float mEndX = 1.f, mEndY = 1.f;
};

// Multiplies the scale at start by (sx, sy). reverse() divides (nullptr for a zero factor).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
    float mByX = 1.f, mByY = 1.f;
};

// Turns by `degrees` clockwise (negative: counter-clockwise); 360 is one full turn.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    float mAngle = 0.f;
    float mStart = 0.f;
};

// Turns from the rotation at start straight to `degrees`, without wrapping: from 350 to 10 it
// turns 340 degrees counter-clockwise, from 0 to 720 it turns twice. Use RotateBy for the short way.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;
    float mStart = 0.f;
    float mEnd = 0.f;
};

// A cubic Bezier path: the start is the node's position; two control points and the end.
struct BezierPath {
    Vec2 control1;
    Vec2 control2;
    Vec2 end;
};

// Follows a path whose points are relative to the position at start. Like MoveBy, position
// changes made by others while it runs are kept.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierPath& path);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy() = default;
    BezierPath mPath;
    Vec2 mStart;
    Vec2 mPrevious;
};

// Follows a path given in the parent's coordinates, landing on `path.end` exactly.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierPath& path);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierTo() = default;
    BezierPath mPath;
    Vec2 mStart;
};

// The point of a cubic Bezier curve at t in [0, 1] (exactly p0 at 0 and p3 at 1).
Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

// Blinks `times` times: each blink hides the node for the first half of its slice of the duration
// and shows it for the second half. When it stops (at its end or removed early) the node gets back
// the visibility it had at start.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned times);
    Blink* clone() const override;
    Blink* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Blink() = default;
    unsigned mTimes = 1;
    bool mOriginalVisible = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }
    void update(float) override {}

protected:
    DelayTime() = default;
};

}  // namespace eng
