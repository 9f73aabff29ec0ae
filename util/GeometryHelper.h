// Plane geometry for the run: points on axis-parallel segments, directions, homing steps.
// Map coordinates are snapped, so the comparisons here are exact on purpose.
#pragma once

#include "engine/core/Math.h"

namespace kelvane {

class GeometryHelper {
public:
    // Whether p lies on the axis-parallel segment a-b (ends included unless excluded; an excluded
    // end is matched exactly). A segment that is neither vertical nor horizontal contains nothing.
    static bool isLineIntersect(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& p, bool excludeA,
                                bool excludeB);

    // Direction from `from` to `to` in radians, in [0, 2pi). Equal points give 0.
    static float findAngleRadian(const eng::Vec2& from, const eng::Vec2& to);
    // The same in degrees (radians x 57.29578).
    static float findAngleDegree(const eng::Vec2& from, const eng::Vec2& to);

    // (length cos(angle), length sin(angle)).
    static eng::Vec2 resolveVec2(float length, float angle);

    // One homing step of speed x delta from `from` toward `to`; lands on `to` when it is that
    // close. `flag` is accepted for the callers' sake and has no effect.
    static eng::Vec2 calculateNewTracePosition(const eng::Vec2& from, const eng::Vec2& to, float speed,
                                               float delta, bool flag);

    // Origin and size multiplied by |scale|.
    static eng::Rect scaleRect(const eng::Rect& rect, float scale);
};

}  // namespace kelvane
