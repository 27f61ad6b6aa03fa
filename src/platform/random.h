// The pseudo-random generator, seeded from the host's time of day.
#pragma once

#include <cstdint>

namespace tahlos {

// Seeds the generator from TheHost().TimeOfDayMs().
void Randomize();
void RandSeed(uint64_t seed);
// A uniform integer in 0..n-1 (n >= 1), without modulo bias.
int Random(int n);

}  // namespace tahlos
