/*
 * Keeps the random state behind free functions: a Mersenne twister, a process-wide 48-bit
 * generator, and a pointer that can divert random48() and seedRandom48() to another generator.
 */
#include "engine/core/Random.h"

namespace eng {

namespace {
Rand48* gActive = nullptr;
bool gHaveNextSeed = false;
uint32_t gNextSeed = 0;
}  // namespace

std::mt19937& randomEngine() {
    static std::mt19937 engine;
    return engine;
}

void seedRandomEngine(uint32_t seed) {
    randomEngine().seed(seed);
}

Rand48& processRandom48() {
    static Rand48 generator;
    return generator;
}

long random48() {
    return gActive ? gActive->next() : processRandom48().next();
}

void seedRandom48(long seed) {
    (gActive ? *gActive : processRandom48()).seed(static_cast<uint32_t>(seed));
}

void setActiveRandom48(Rand48* generator) {
    gActive = generator;
}

void setNextRunSeed(uint32_t seed) {
    gNextSeed = seed;
    gHaveNextSeed = true;
}

uint32_t takeRunSeed() {
    // A separate flag marks a waiting seed, so 0 is a usable one. The fallback draw bypasses the
    // active generator, which leaves a run's own sequence untouched.
    if (gHaveNextSeed) {
        gHaveNextSeed = false;
        return gNextSeed;
    }
    return static_cast<uint32_t>(processRandom48().next());
}

}  // namespace eng
