// The pseudo-random generator, seeded from the host's time of day.
#pragma once

#include <cstdint>
#include <random>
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
// The same text in two steps: a copy of the generator as it stands (cheap),
// made into text later, on another thread if need be.
std::mt19937_64 GeneratorCopy();
std::string GeneratorText(const std::mt19937_64& generator);
bool IsGeneratorState(const std::string& state);

}  // namespace tahlos
