/*
 * Drives a node's opacity, position, scale, rotation or visibility over a duration. A create()
 * stores the parameters and hands the object to finish(); startWithTarget() then captures the
 * node's current value, and update(t) computes the new value from that start and the progress t.
 * So startWithTarget() has to run before update(), and starting again captures afresh. MoveBy and
 * BezierBy fold outside movement into their path, while the scale and rotation actions overwrite
 * outside changes. A clone is built from the parameters alone and carries no progress.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace eng {

namespace {

// Shared tail of the create() functions; as a template it returns the concrete type without a
// cast. After autorelease() the caller owns no reference and must retain the action to keep it.
template <class T>
T* finish(T* action, float duration) {
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// This form gives exactly b at t = 1, where a + (b - a) * t could miss it by a rounding error; the
// To actions need that to land on their target. t is not clamped, so 1.1 runs past b.
float lerp(float a, float b, float t) {
    return a * (1.f - t) + b * t;
}

}  // namespace

// --- FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->mTo = opacity;
    return finish(a, duration);
}

FadeTo* FadeTo::clone() const {
    return create(mDuration, mTo);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mFrom = target ? target->getOpacity() : 0;
}

void FadeTo::update(float t) {
    if (!mTarget) return;
    // Eases that overshoot can push t outside [0, 1]: clamp to the opacity range.
    float v = std::round(lerp(mFrom, mTo, t));
    // The clamp must precede the cast, as converting an out-of-range float to uint8_t is
    // undefined. Fading 0 to 255, t = 0.5 gives 127.5, rounded to 128; t = 1.1 gives 281, held at
    // 255.
    mTarget->setOpacity(static_cast<uint8_t>(std::min(255.f, std::max(0.f, v))));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->mTo = 255;
    return finish(a, duration);
}

// Uses FadeIn's own create(), so the copy is still a FadeIn and its reverse() still gives a
// FadeOut.
FadeIn* FadeIn::clone() const {
    return create(mDuration);
}
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(mDuration);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->mTo = 0;
    return finish(a, duration);
}

FadeOut* FadeOut::clone() const {
    return create(mDuration);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(mDuration);
}

// --- MoveBy, MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->mDelta = delta;
    return finish(a, duration);
}

MoveBy* MoveBy::clone() const {
    return create(mDuration, mDelta);
}
MoveBy* MoveBy::reverse() const {
    return create(mDuration, -mDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the same position, so the first update sees no outside movement.
    if (target) mStart = mPrevious = target->getPosition();
}

void MoveBy::update(float t) {
    if (!mTarget) return;
    // Whatever moved the node since our last update moves our path along with it.
    mStart += mTarget->getPosition() - mPrevious;
    // Moving by 10 from 0, t = 0.5 puts the node at 5. If the game then pushes it to 8, the next
    // update shifts mStart by 3, and t = 1 ends at 13.
    Vec2 p = mStart + mDelta * t;
    mTarget->setPosition(p);
    // Must match what was just set, or the next update would take our own step for an outside
    // move.
    mPrevious = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->mEnd = position;
    return finish(a, duration);
}

MoveTo* MoveTo::clone() const {
    return create(mDuration, mEnd);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mStart = target->getPosition();
}

void MoveTo::update(float t) {
    // Worked out from the fixed start, so an outside move lasts only until the next update.
    if (mTarget) mTarget->setPosition(lerp(mStart.x, mEnd.x, t), lerp(mStart.y, mEnd.y, t));
}

// --- ScaleTo, ScaleBy

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->mEndX = sx;
    a->mEndY = sy;
    return finish(a, duration);
}

ScaleTo* ScaleTo::clone() const {
    return create(mDuration, mEndX, mEndY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    mStartX = target->getScaleX();
    mStartY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (mTarget) mTarget->setScale(lerp(mStartX, mEndX, t), lerp(mStartY, mEndY, t));
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->mByX = sx;
    a->mByY = sy;
    return finish(a, duration);
}

ScaleBy* ScaleBy::clone() const {
    return create(mDuration, mByX, mByY);
}

ScaleBy* ScaleBy::reverse() const {
    if (mByX == 0.f || mByY == 0.f) return nullptr;  // a scale of zero cannot be undone
    return create(mDuration, 1.f / mByX, 1.f / mByY);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The end can be computed only now that the base has read the start scale: from 3 with factor
    // 2 it is 6. The inherited update() then interpolates as for ScaleTo, and a second run
    // multiplies again.
    mEndX = mStartX * mByX;
    mEndY = mStartY * mByY;
}

// --- RotateBy, RotateTo

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->mAngle = degrees;
    return finish(a, duration);
}

RotateBy* RotateBy::clone() const {
    return create(mDuration, mAngle);
}
RotateBy* RotateBy::reverse() const {
    return create(mDuration, -mAngle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mStart = target->getRotation();
}

void RotateBy::update(float t) {
    // Recomputed from mStart each time rather than added step by step, so rounding errors do not
    // build up.
    if (mTarget) mTarget->setRotation(mStart + mAngle * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->mEnd = degrees;
    return finish(a, duration);
}

RotateTo* RotateTo::clone() const {
    return create(mDuration, mEnd);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mStart = target->getRotation();
}

void RotateTo::update(float t) {
    if (mTarget) mTarget->setRotation(lerp(mStart, mEnd, t));
}

// --- Bezier

Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    const float u = 1.f - t;
    // The weights of the four points, which sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125. At t = 1, u is 0 and only p3 remains.
    const float a = u * u * u, b = 3.f * u * u * t, c = 3.f * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

BezierBy* BezierBy::create(float duration, const BezierPath& path) {
    auto* a = new BezierBy();
    a->mPath = path;
    return finish(a, duration);
}

BezierBy* BezierBy::clone() const {
    return create(mDuration, mPath);
}

// Controls (0, 10) and (10, 10) with end (10, 0) become controls (0, 10) and (-10, 10) with end
// (-10, 0): the controls swap places and every point shifts by -end.
BezierBy* BezierBy::reverse() const {
    // The same curve walked backwards, seen from its end point.
    return create(mDuration, BezierPath{mPath.control2 - mPath.end, mPath.control1 - mPath.end, -mPath.end});
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mStart = mPrevious = target->getPosition();
}

void BezierBy::update(float t) {
    if (!mTarget) return;
    // Same correction as in MoveBy; the curve is evaluated from zero and added to the shifted
    // start.
    mStart += mTarget->getPosition() - mPrevious;
    Vec2 p = mStart + bezierPoint(Vec2::ZERO, mPath.control1, mPath.control2, mPath.end, t);
    mTarget->setPosition(p);
    mPrevious = p;
}

BezierTo* BezierTo::create(float duration, const BezierPath& path) {
    auto* a = new BezierTo();
    a->mPath = path;
    return finish(a, duration);
}

BezierTo* BezierTo::clone() const {
    return create(mDuration, mPath);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mStart = target->getPosition();
}

void BezierTo::update(float t) {
    if (mTarget) mTarget->setPosition(bezierPoint(mStart, mPath.control1, mPath.control2, mPath.end, t));
}

// --- Blink

Blink* Blink::create(float duration, unsigned times) {
    auto* a = new Blink();
    a->mTimes = times;
    return finish(a, duration);
}

Blink* Blink::clone() const {
    return create(mDuration, mTimes);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) mOriginalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!mTarget || mTimes == 0) return;
    // Phase in blinks; the small tolerance makes a half-blink boundary that falls on a frame
    // switch on that frame rather than on float noise.
    const double phase = static_cast<double>(t) * mTimes + 1e-5;
    const double frac = phase - std::floor(phase);
    // With 2 blinks, t = 0.25 gives phase 0.50001 and shows the node; t = 0.5 gives 1.00001 and
    // hides it. At t = 1 the phase is again just past a whole number, so the node is hidden until
    // stop() restores it.
    mTarget->setVisible(frac >= 0.5);
}

void Blink::stop() {
    if (mTarget) mTarget->setVisible(mOriginalVisible);
    ActionInterval::stop();
}

// --- DelayTime

DelayTime* DelayTime::create(float duration) {
    return finish(new DelayTime(), duration);
}
DelayTime* DelayTime::clone() const {
    return create(mDuration);
}

}  // namespace eng
