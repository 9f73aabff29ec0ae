#include "util/RandomHelper.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"

namespace kelvane {

int RandomHelper::randomBetween(int low, int high) {
    if (low >= high) return low;
    return scaleDraw(eng::random48(), low, high);
}

int RandomHelper::scaleDraw(long draw, int low, int high) {
    if (low >= high) return low;
    const int64_t span = static_cast<int64_t>(high) - low;
    // Single precision on purpose: the float conversion of the draw rounds to 24 bits, which decides
    // which of two neighbouring values a draw near a half-step lands on.
    const float unit = static_cast<float>(draw) * 0x1p-31f;
    const float scaled = unit * static_cast<float>(span);
    int64_t offset = static_cast<int64_t>(std::round(scaled));
    // With very wide ranges the float product can round past the span; never leave [low, high].
    if (offset < 0) offset = 0;
    if (offset > span) offset = span;
    return static_cast<int>(low + offset);
}

}  // namespace kelvane
