// The program's one random generator: a linear congruential sequence
//   seed := seed * 134775813 + 1 (modulo 2^32),  Random(n) = (seed * n) shr 32.
// Every user of random numbers (painting, effects, transitions) draws from it, so a test that
// sets RandSeed gets a repeatable sequence.
#pragma once

#include <cstdint>

namespace brm {

// The generator's state. Tests set it for repeatable draws.
extern uint32_t RandSeed;

// Advances the seed and returns a whole number in 0..n-1 (0 when n <= 0).
int32_t Random(int32_t n);

// Advances the seed and returns a real in [0, 1): the seed / 2^32.
double RandomReal();

// Seeds the generator from the clock (or from RandomizeSource when a test has set one).
void Randomize();

// When set, Randomize takes its seed from here instead of the clock (tests).
using TRandomizeSource = uint32_t (*)();
extern TRandomizeSource RandomizeSource;

}  // namespace brm
