// Random sources of the engine.
//
// Two kinds live here: a 32-bit Mersenne twister for engine-side choices (the sound code picks
// random music with it) and the 48-bit linear congruential generator of POSIX's lrand48, our own
// implementation of its formula, from which the game's RandomHelper draws every gameplay choice.
// Our own so that a seed gives the same sequence on every platform and C library (a run must
// replay alike on the desktop, headless and in the browser).
//
// The game's draws go to the active 48-bit generator: the process-wide one until a run installs
// its own (setActiveRandom48), seeded from the run's seed. Nothing seeds the process-wide
// generators on its own: the game relies on their default states; tests and the autoplay seed them.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

// The process-wide 32-bit engine, created on first use with std::mt19937's default seed.
std::mt19937& randomEngine();
void seedRandomEngine(uint32_t seed);

// X(n+1) = (a X(n) + c) mod 2^48 with lrand48's constants; a draw is the top 31 bits.
class Rand48 {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr uint64_t kIncrement = 0xB;
    static constexpr uint64_t kMask = (1ULL << 48) - 1;
    // The state of an lrand48 that was never seeded.
    static constexpr uint64_t kDefaultState = 0x1234ABCD330EULL;

    Rand48() = default;
    explicit Rand48(uint32_t seed) { this->seed(seed); }
    // As srand48: the seed's 32 bits above 0x330E.
    void seed(uint32_t seed) { mState = (uint64_t(seed) << 16) | 0x330EULL; }
    // A value from 0 to 2^31 - 1, as lrand48.
    long next() {
        mState = (kMultiplier * mState + kIncrement) & kMask;
        return static_cast<long>(mState >> 17);
    }
    uint64_t state() const { return mState; }
    void setState(uint64_t state) { mState = state & kMask; }

private:
    uint64_t mState = kDefaultState;
};

// One draw of the active 48-bit generator: a value from 0 to 2^31 - 1.
long random48();
// Reseeds the active 48-bit generator (as srand48).
void seedRandom48(long seed);
Rand48& processRandom48();
// Where random48() draws from: a run's own generator, or nullptr for the process-wide one. The
// generator must outlive its use (the game world keeps its run generator for the process).
void setActiveRandom48(Rand48* generator);

// The seed of the next run: the one set with setNextRunSeed (a replay, the autoplay), used once,
// else a draw of the process-wide generator.
void setNextRunSeed(uint32_t seed);
uint32_t takeRunSeed();

}  // namespace eng
