/*
 * Draws, seeds, saves and restores one process-wide generator, which starts from the fixed seed 0
 * until RandSeed or Randomize is called. It has no lock, so threads must work on a GeneratorCopy.
 */
#include "platform/host/random.h"

#include <sstream>

#include "platform/host/host.h"

namespace tahlos {

namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator(0);
  return generator;
}

}  // namespace

void Randomize() { RandSeed(TheHost().TimeOfDayMs()); }

void RandSeed(uint64_t seed) { Generator().seed(seed); }

int Random(int n) {
  // No draw is used up here, so the sequence stays where it was.
  if (n <= 1) return 0;
  // Rejection keeps every value equally likely.
  const uint64_t range = static_cast<uint64_t>(n);
  // The largest multiple of range that fits: for n = 10 the remainder is 5, so the top six values
  // are drawn again.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t draw;
  do {
    draw = Generator()();
  } while (draw >= limit);
  return static_cast<int>(draw % range);
}

std::string GeneratorState() { return GeneratorText(Generator()); }

std::mt19937_64 GeneratorCopy() { return Generator(); }

std::string GeneratorText(const std::mt19937_64& generator) {
  std::ostringstream out;
  out << generator;
  return out.str();
}

namespace {

bool Parse(const std::string& state, std::mt19937_64& generator) {
  std::istringstream in(state);
  in >> generator;
  if (in.fail()) return false;
  in >> std::ws;
  // Anything but white space after the state makes the text invalid.
  return in.eof();
}

}  // namespace

bool IsGeneratorState(const std::string& state) {
  std::mt19937_64 parsed;
  return Parse(state, parsed);
}

bool RestoreGeneratorState(const std::string& state) {
  std::mt19937_64 restored;
  if (!Parse(state, restored)) return false;
  Generator() = restored;
  return true;
}

}  // namespace tahlos
