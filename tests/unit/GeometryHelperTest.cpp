// Geometry of the ladder: exact point-on-segment tests and direction angles.
#include <gtest/gtest.h>

#include <cmath>

#include "util/GeometryHelper.h"

using eng::Vec2;
using kelvane::GeometryHelper;

namespace {

constexpr float kPi = eng::kPi;

TEST(GeometryHelper, IsLineIntersectOnAxisParallelSegments) {
    // One point tested against one segment; the two flags leave out the matching end. With b
    // excluded, a point on b fails while a point on a still passes.
    struct Case {
        Vec2 a, b, p;
        bool excludeA, excludeB, out;
    };
    // The comparison is exact, with no tolerance: 0.001 past the end or 0.0001 beside the line
    // already fails. A segment of zero length still holds its one point.
    const Case cases[] = {
        {{0, 0}, {0, 10}, {0, 10}, false, false, true},
        {{0, 0}, {0, 10}, {0, 10}, false, true, false},
        {{0, 0}, {0, 10}, {0, 0}, true, false, false},
        {{0, 0}, {0, 10}, {0, 0}, false, true, true},
        {{0, 10}, {0, 0}, {0, 5}, false, false, true},  // ends in either order
        {{0, 0}, {0, 10}, {0, 10.001f}, false, false, false},
        {{0, 0}, {0, 10}, {0.0001f, 5}, false, false, false},
        {{2, 3}, {8, 3}, {5, 3}, false, false, true},
        {{8, 3}, {2, 3}, {2, 3}, false, false, true},
        {{2, 3}, {8, 3}, {9, 3}, false, false, false},
        {{0, 0}, {10, 10}, {5, 5}, false, false, false},  // slanted segments hold nothing
        {{4, 4}, {4, 4}, {4, 4}, false, false, true},
    };
    for (const Case& c : cases) {
        // The message prints the whole row, since the table has no names to tell its cases apart.
        EXPECT_EQ(GeometryHelper::isLineIntersect(c.a, c.b, c.p, c.excludeA, c.excludeB), c.out)
            << "a=(" << c.a.x << "," << c.a.y << ") b=(" << c.b.x << "," << c.b.y << ") p=(" << c.p.x << ","
            << c.p.y << ") exA=" << c.excludeA << " exB=" << c.excludeB;
    }
}

TEST(GeometryHelper, FindAngleRadianCoversAFullTurn) {
    struct Case {
        Vec2 to;
        float out;
    };
    // One direction for each eighth of a turn, counter-clockwise from the positive x axis.
    // Downward directions are where atan2 alone would be negative: (0, -1) has to come out as 3/2
    // pi, not -1/2 pi.
    const Case cases[] = {
        {{1, 0}, 0.f},  {{1, 1}, kPi / 4},       {{0, 1}, kPi / 2},      {{-1, 1}, 3 * kPi / 4},
        {{-1, 0}, kPi}, {{-1, -1}, 5 * kPi / 4}, {{0, -1}, 3 * kPi / 2}, {{1, -1}, 7 * kPi / 4},
    };
    for (const Case& c : cases) {
        const float angle = GeometryHelper::findAngleRadian({0, 0}, c.to);
        EXPECT_NEAR(angle, c.out, 1e-6f) << c.to.x << "," << c.to.y;
        EXPECT_GE(angle, 0.f);
        // A full turn is excluded, so each direction has one value and the positive x axis is 0.
        EXPECT_LT(angle, 2 * kPi);
    }
    // Only the difference of the points counts: from (3, 3) to (2, 2) is the direction (-1, -1).
    // Equal points have no direction and give 0.
    EXPECT_FLOAT_EQ(GeometryHelper::findAngleRadian({3, 3}, {2, 2}), 5 * kPi / 4);
    EXPECT_EQ(GeometryHelper::findAngleRadian({3, 3}, {3, 3}), 0.f);
    EXPECT_NEAR(GeometryHelper::findAngleDegree({0, 0}, {0, -1}), 270.f, 1e-3f);
}

TEST(GeometryHelper, TraceStepsTowardTheTargetAndLandsOnIt) {
    // Far away: one step of speed x delta along the direction.
    Vec2 p = GeometryHelper::calculateNewTracePosition({0, 0}, {100, 0}, 50.f, 0.1f, false);
    // 50 x 0.1 s is a step of 5 along x.
    EXPECT_NEAR(p.x, 5.f, 1e-5f);
    EXPECT_NEAR(p.y, 0.f, 1e-5f);
    // 100 x 0.5 s is a step of 50 straight down, from 10 to -40, with the target still 50 further
    // on.
    p = GeometryHelper::calculateNewTracePosition({10, 10}, {10, -90}, 100.f, 0.5f, true);
    EXPECT_NEAR(p.x, 10.f, 1e-4f);
    EXPECT_NEAR(p.y, -40.f, 1e-4f);
    // Within one step (and exactly one step away): the target itself.
    EXPECT_EQ(GeometryHelper::calculateNewTracePosition({0, 0}, {3, 4}, 10.f, 1.f, false), Vec2(3, 4));
    // The target is 5 away, the 3-4-5 triangle, and so is the step. The longer step of 10 above
    // must not overshoot.
    EXPECT_EQ(GeometryHelper::calculateNewTracePosition({0, 0}, {3, 4}, 5.f, 1.f, false), Vec2(3, 4));
    // No distance and no step: the result is the point itself, not a division by zero.
    EXPECT_EQ(GeometryHelper::calculateNewTracePosition({1, 1}, {1, 1}, 0.f, 0.f, false), Vec2(1, 1));
}

TEST(GeometryHelper, ResolveAndScale) {
    Vec2 v = GeometryHelper::resolveVec2(2.f, kPi / 2);
    // Compared with a tolerance because the float cosine of a quarter turn is not exactly 0.
    EXPECT_NEAR(v.x, 0.f, 1e-6f);
    EXPECT_NEAR(v.y, 2.f, 1e-6f);
    // The sign of the factor is dropped: -2 doubles the position and the size and mirrors nothing.
    EXPECT_EQ(GeometryHelper::scaleRect({1, 2, 3, 4}, -2.f), eng::Rect(2, 4, 6, 8));
    EXPECT_EQ(GeometryHelper::scaleRect({1, 2, 3, 4}, 0.5f), eng::Rect(0.5f, 1, 1.5f, 2));
}

}  // namespace
