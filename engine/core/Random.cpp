#include "engine/core/Random.h"

#include <cstdlib>

namespace eng {

std::mt19937& randomEngine() {
    static std::mt19937 engine;
    return engine;
}

void seedRandomEngine(uint32_t seed) {
    randomEngine().seed(seed);
}

long random48() {
    return ::lrand48();
}

void seedRandom48(long seed) {
    ::srand48(seed);
}

}  // namespace eng
