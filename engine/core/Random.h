// Process-wide random sources of the engine.
//
// Two generators live here: a 32-bit Mersenne twister for engine-side choices (the sound code picks
// random music with it) and thin wrappers over the POSIX 48-bit generator, from which the game's
// RandomHelper draws every gameplay choice. Nothing seeds either generator on its own: the game
// relies on the default states; tests and the autoplay seed them to replay a run.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

// The process-wide 32-bit engine, created on first use with std::mt19937's default seed.
std::mt19937& randomEngine();
void seedRandomEngine(uint32_t seed);

// One draw of the POSIX 48-bit generator: a value from 0 to 2^31 - 1 (lrand48).
long random48();
// Reseeds the 48-bit generator (srand48).
void seedRandom48(long seed);

}  // namespace eng
