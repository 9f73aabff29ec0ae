// Value types of the engine: points, sizes, rectangles, colours and 2D affine transforms.
// Coordinates are y-up (origin at the bottom-left), angles of node rotation are clockwise degrees.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison: the map logic relies on snapped coordinates comparing equal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root where lengths are only compared, against a limit that is squared too.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    Vec2 normalized() const {
        float l = length();
        // A zero vector has no direction and gives the zero vector back instead of dividing by
        // zero. Otherwise (3, 4) has length 5 and becomes (0.6, 0.8).
        return l > 0.f ? Vec2{x / l, y / l} : Vec2{};
    }
    // Only declared here, because a class is incomplete inside its own body; the inline constexpr
    // definition after the class supplies the value. The constants of the other types follow the
    // same pattern.
    static const Vec2 ZERO;
};
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// An axis-aligned rectangle kept as its lowest corner and its extent. Nothing normalises a
// negative width or height: getMaxX() would then lie below getMinX() and containsPoint() would
// reject every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges are inside: a point on the border is contained.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as intersecting.
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the answer. Spans 0..10 and 10..15 meet,
        // since 10 < 10 is false; 0..10 and 11..15 do not.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle covering both. An empty one still counts through its origin: ZERO
    // united with {5, 5, 1, 1} gives {0, 0, 6, 6}, so start an accumulation from the first real
    // rectangle and not from ZERO.
    Rect unionWithRect(const Rect& r) const;
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Explicit, so that the change from 0..255 to 0..1 shows at the call: a channel of 255 becomes
    // 1 and 51 becomes 0.2. Dividing by 255.f rather than 255 avoids integer division.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr explicit Color4F(const Color3B& c, float aa = 1.f)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}
    constexpr bool operator==(const Color4F& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
    static const Color4F WHITE, BLACK;
};
inline constexpr Color4F Color4F::WHITE{1.f, 1.f, 1.f, 1.f};
inline constexpr Color4F Color4F::BLACK{0.f, 0.f, 0.f, 1.f};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // (a, b) is where the unit vector along x goes, (c, d) the one along y. The defaults form the
    // identity, which identity() relies on. The factories and concat() fill the fields by
    // position, so their order must stay.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }
    // Counter-clockwise rotation by the given radians (y-up).
    static AffineTransform rotation(float radians) {
        float cs = std::cos(radians), sn = std::sin(radians);
        // A quarter turn, with cs = 0 and sn = 1, sends (1, 0) to (0, 1). Node rotation is in
        // clockwise degrees, so it needs its sign flipped and degreesToRadians() before it comes
        // here.
        return {cs, sn, -sn, cs, 0.f, 0.f};
    }

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;  // bounding box of the transformed rectangle
    // this * other: apply other first, then this.
    AffineTransform concat(const AffineTransform& o) const {
        // scaling(2, 2).concat(translation(3, 0)) has tx = 2 * 3 = 6 and takes (1, 0) to (8, 0):
        // moved, then scaled. The other way round tx is 3 and the point lands on (5, 0).
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const;
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

constexpr float kPi = 3.14159265358979323846f;
// 90 becomes about 1.5708. Only the unit changes, not the direction of the turn.
inline float degreesToRadians(float deg) { return deg * kPi / 180.f; }
inline float radiansToDegrees(float rad) { return rad * 180.f / kPi; }
// The lower bound is tested first, so lo must not exceed hi if the result is to lie in range. A
// NaN fails both comparisons and is returned as it is.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace eng
