// The pseudo-random generator, seeded from the host's time of day.
#pragma once

#include <cstdint>
#include <string>

namespace tahlos {

// Seeds the generator from TheHost().TimeOfDayMs().
void Randomize();
void RandSeed(uint64_t seed);
// A uniform integer in 0..n-1 (n >= 1), without modulo bias.
int Random(int n);

// The generator's whole state as text, and back: the draws after a restore
// are those that followed the state when it was taken. False (and the
// generator unchanged) for a text that is no state.
std::string GeneratorState();
bool RestoreGeneratorState(const std::string& state);
bool IsGeneratorState(const std::string& state);

}  // namespace tahlos
