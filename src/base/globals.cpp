#include "base/globals.h"

#include <algorithm>
#include <limits>

namespace tahlos {

#define TAHLOS_DEFINE(type, name, start) type name = start;
TAHLOS_SHOW_STATE(TAHLOS_DEFINE)
#undef TAHLOS_DEFINE

GameState CurrentGame() {
  GameState state;
#define TAHLOS_COPY_OUT(type, name, start) state.name = name;
  TAHLOS_SHOW_STATE(TAHLOS_COPY_OUT)
#undef TAHLOS_COPY_OUT
  return state;
}

void RestoreGame(const GameState& state) {
#define TAHLOS_COPY_IN(type, name, start) name = state.name;
  TAHLOS_SHOW_STATE(TAHLOS_COPY_IN)
#undef TAHLOS_COPY_IN
}

uint8_t BallOutOfDrum = 0;

void ResetGlobals() {
  RestoreGame(GameState{});
  BallOutOfDrum = 0;
}

uint16_t DrawsOn(const BallsInOrder& balls) {
  uint16_t n = 0;
  while (n + 1 < static_cast<int>(balls.size()) && balls[n + 1] != 0) ++n;
  return n;
}

namespace {
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t SatAdd(int32_t a, int64_t b) {
  // b is at most a 32-bit amount in practice; clamp it first so the sum cannot overflow.
  return Clamp32(static_cast<int64_t>(a) + std::clamp<int64_t>(b, INT64_MIN / 2, INT64_MAX / 2));
}

int32_t SatMul(int32_t a, int64_t b) {
  // Beyond +-2^31 any nonzero product saturates anyway, so clamping b keeps
  // the 64-bit product exact where it matters.
  const int64_t limit = int64_t{1} << 31;
  return Clamp32(static_cast<int64_t>(a) * std::clamp<int64_t>(b, -limit, limit));
}

}  // namespace tahlos
