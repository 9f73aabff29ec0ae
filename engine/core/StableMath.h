// Trigonometry for the simulation, computed by our own code from IEEE additions, multiplications,
// divisions and square roots only, so that a run gives bit for bit the same result with every C
// library (glibc on the desktop, musl in the browser build): the platforms' sin, cos, atan2 and
// hypot may differ in their last bit, and a run's replay must not. Accurate to a few units in the
// last place of a double; the game calls them in single precision.
#pragma once

namespace eng {
namespace smath {

double sin(double x);
double cos(double x);
double atan(double x);
// The angle of (x, y) in radians, from -pi to pi, as std::atan2 for finite arguments.
double atan2(double y, double x);
// sqrt(x^2 + y^2) (square roots are exact in IEEE arithmetic on every platform).
double hypot(double x, double y);

inline float sinf(float x) {
    return static_cast<float>(sin(x));
}
inline float cosf(float x) {
    return static_cast<float>(cos(x));
}
inline float atanf(float x) {
    return static_cast<float>(atan(x));
}
inline float atan2f(float y, float x) {
    return static_cast<float>(atan2(y, x));
}
inline float hypotf(float x, float y) {
    return static_cast<float>(hypot(x, y));
}

}  // namespace smath
}  // namespace eng
