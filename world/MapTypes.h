// Small value types shared by everything on the ladder: the direction a walker moves in and a
// straight segment between two map points.
#pragma once

#include "engine/core/Math.h"

// Direction of travel on the ladder. As a pending direction, None means "no pending change".
enum class Dir : int {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
};

// A straight segment from `start` to `end` (map coordinates unless said otherwise).
struct LineSegment {
    eng::Vec2 start;
    eng::Vec2 end;

    constexpr LineSegment() = default;
    constexpr LineSegment(const eng::Vec2& s, const eng::Vec2& e) : start(s), end(e) {}
    constexpr LineSegment(float x1, float y1, float x2, float y2) : start(x1, y1), end(x2, y2) {}
    constexpr bool operator==(const LineSegment& o) const { return start == o.start && end == o.end; }
    constexpr bool operator!=(const LineSegment& o) const { return !(*this == o); }
};
