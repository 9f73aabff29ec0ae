#include "engine/core/StableMath.h"

#include <cmath>

namespace eng {
namespace smath {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kSixthPi = 0.52359877559829887308;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kTanTwelfthPi = 0.26794919243112270647;
// pi/2 split in three so that k * part is exact for the k a game angle needs (Cody and Waite).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050650619224932e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// Taylor series on [-pi/4, pi/4], evaluated from the smallest term (Horner's scheme).
double sinPoly(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;  // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;     // 1/13!
    p = p * r2 - 1.0 / 39916800.0;       // 1/11!
    p = p * r2 + 1.0 / 362880.0;         // 1/9!
    p = p * r2 - 1.0 / 5040.0;           // 1/7!
    p = p * r2 + 1.0 / 120.0;            // 1/5!
    p = p * r2 - 1.0 / 6.0;              // 1/3!
    return r + r * r2 * p;
}

double cosPoly(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;   // 1/14!
    p = p * r2 + 1.0 / 479001600.0;     // 1/12!
    p = p * r2 - 1.0 / 3628800.0;       // 1/10!
    p = p * r2 + 1.0 / 40320.0;         // 1/8!
    p = p * r2 - 1.0 / 720.0;           // 1/6!
    p = p * r2 + 1.0 / 24.0;            // 1/4!
    p = p * r2 - 0.5;                   // 1/2!
    return 1.0 + r2 * p;
}

// x reduced to r in [-pi/4, pi/4] with x = r + k pi/2; the quadrant k mod 4.
int reduce(double x, double& r) {
    const double k = std::floor(x / kHalfPi + 0.5);
    r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const double q = std::fmod(k, 4.0);
    return static_cast<int>(q < 0.0 ? q + 4.0 : q);
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0:
            return sinPoly(r);
        case 1:
            return cosPoly(r);
        case 2:
            return -sinPoly(r);
        default:
            return -cosPoly(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0:
            return cosPoly(r);
        case 1:
            return -sinPoly(r);
        case 2:
            return -cosPoly(r);
        default:
            return sinPoly(r);
    }
}

double atan(double x) {
    if (std::isnan(x)) return x;
    const bool negative = x < 0.0;
    double a = negative ? -x : x;
    double offset = 0.0;
    bool inverted = false;
    if (a > 1.0) {
        // atan(a) = pi/2 - atan(1/a); an infinite argument gives pi/2 exactly.
        a = 1.0 / a;
        inverted = true;
    }
    if (a > kTanTwelfthPi) {
        // atan(a) = pi/6 + atan((a sqrt3 - 1) / (a + sqrt3)), which lands in [-tan(pi/12), tan(pi/12)].
        a = (a * kSqrt3 - 1.0) / (a + kSqrt3);
        offset = kSixthPi;
    }
    const double a2 = a * a;
    // Odd series a - a^3/3 + a^5/5 - ... up to a^25 (|a| <= 0.268: the next term is below 1e-16).
    double p = -1.0 / 25.0;
    p = p * a2 + 1.0 / 23.0;
    p = p * a2 - 1.0 / 21.0;
    p = p * a2 + 1.0 / 19.0;
    p = p * a2 - 1.0 / 17.0;
    p = p * a2 + 1.0 / 15.0;
    p = p * a2 - 1.0 / 13.0;
    p = p * a2 + 1.0 / 11.0;
    p = p * a2 - 1.0 / 9.0;
    p = p * a2 + 1.0 / 7.0;
    p = p * a2 - 1.0 / 5.0;
    p = p * a2 + 1.0 / 3.0;
    double result = offset + (a - a * a2 * p);
    if (inverted) result = kHalfPi - result;
    return negative ? -result : result;
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 0.0) {
        if (y == 0.0) return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : y;  // +-0 kept
        return y > 0.0 ? kHalfPi : -kHalfPi;
    }
    const double base = atan(y / x);
    if (x > 0.0) return base;
    return std::signbit(y) ? base - kPi : base + kPi;
}

double hypot(double x, double y) {
    return std::sqrt(x * x + y * y);
}

}  // namespace smath
}  // namespace eng
