// The ranges of catalogue numbers that a run survives. The loaders clamp to them (with one log line
// per catalogue) and the content checker reports every number outside them, so both use this table.
#pragma once

namespace content {

struct Range {
    double low;
    double high;
    bool contains(double v) const { return v >= low && v <= high; }
    double clamp(double v) const { return v != v ? low : v < low ? low : v > high ? high : v; }
};

// Mastery values by mastery ID (1 energy capacity, 2 regeneration per second, 3 double-star chance
// in percent, 4 energy cost of a line).
inline Range masteryValueRange(int masteryID) {
    switch (masteryID) {
        case 1:
            return {1.0, 100000.0};
        case 2:
            return {0.0, 100000.0};
        case 3:
            return {0.0, 100.0};
        case 4:
            return {0.0, 100000.0};
        default:
            return {-100000.0, 100000.0};
    }
}

// Suit effect values (seconds, charges, percent, missiles).
constexpr Range kSuitValue{0.0, 100000.0};
// Prices of dogs, suit and mastery levels, in stars.
constexpr Range kPrice{0.0, 1000000000.0};
// Levels of suits and masteries.
constexpr Range kMaxLevel{1.0, 99.0};
// An enemy's speeds and accelerations, points a second (a screen is 320 points wide).
constexpr Range kEnemySpeed{-20000.0, 20000.0};
// A map cycle's speed-up of the dog, points a second.
constexpr Range kIncreaseSpeed{-1000.0, 1000.0};
// Coordinates in map files (a stretch is 600 points high, the ladder 270 wide).
constexpr Range kMapCoordinate{-100000.0, 100000.0};

// v brought into range (a NaN to the low end); count goes up when it had to be.
inline float clampCounted(float v, const Range& range, int& count) {
    if (range.contains(v)) return v;
    ++count;
    return static_cast<float>(range.clamp(v));
}

// A distance, score or other derived figure as an int, saturated (a NaN is 0) so that no
// conversion leaves the int range.
inline int saturatingInt(double v) {
    if (v != v) return 0;
    if (v <= -1e9) return -1000000000;
    if (v >= 1e9) return 1000000000;
    return static_cast<int>(v);
}

}  // namespace content
