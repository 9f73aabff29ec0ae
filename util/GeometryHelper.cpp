/*
 * Stateless plane helpers that build on each other. A homing step measures the distance left,
 * takes its direction from findAngleRadian and turns that back into an offset with resolveVec2.
 * Angles pass between them in radians; findAngleDegree only converts the result.
 */
#include "util/GeometryHelper.h"
#include "engine/core/StableMath.h"

#include <cmath>

namespace kelvane {
namespace {
// The ends may come in either order: between(3, 5, 1) tests 1 <= 3 <= 5.
bool between(float v, float a, float b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}
}  // namespace

bool GeometryHelper::isLineIntersect(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& p,
                                     bool excludeA, bool excludeB) {
    if (excludeA && p == a) return false;
    if (excludeB && p == b) return false;
    if (p.x == a.x && p.x == b.x) return between(p.y, a.y, b.y);
    if (p.y == a.y && p.y == b.y) return between(p.x, a.x, b.x);
    return false;
}

float GeometryHelper::findAngleRadian(const eng::Vec2& from, const eng::Vec2& to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // 0/0 has no direction; answer 0 instead of letting a NaN reach positions.
    if (dx == 0.f && dy == 0.f) return 0.f;
    // The quotient loses the signs of dx and dy, so the arctangent alone covers just the right
    // half-plane. From (0,0) to (-1,-1) it gives pi/4, and the branch below adds pi for 5pi/4.
    float angle = eng::smath::atanf(dy / dx);
    if (from.x > to.x) {
        angle += eng::kPi;
    } else if (to.y < from.y) {
        angle += 2.f * eng::kPi;
    }
    return angle;
}

float GeometryHelper::findAngleDegree(const eng::Vec2& from, const eng::Vec2& to) {
    return findAngleRadian(from, to) * 57.29578f;
}

eng::Vec2 GeometryHelper::resolveVec2(float length, float angle) {
    return {length * eng::smath::cosf(angle), length * eng::smath::sinf(angle)};
}

eng::Vec2 GeometryHelper::calculateNewTracePosition(const eng::Vec2& from, const eng::Vec2& to, float speed,
                                                    float delta, bool /*flag*/) {
    const float step = speed * delta;
    // Without this test the last step would overshoot the target.
    if (from.distance(to) <= step) return to;
    return from + resolveVec2(step, findAngleRadian(from, to));
}

eng::Rect GeometryHelper::scaleRect(const eng::Rect& rect, float scale) {
    const float s = std::fabs(scale);
    return {rect.origin.x * s, rect.origin.y * s, rect.size.width * s, rect.size.height * s};
}

}  // namespace kelvane
