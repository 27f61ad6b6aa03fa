// A sound file as an operator might bring one, on any bytes: decoding never
// stops the program, never reads past the bytes, never believes a header's
// length, and what it gives is a clip at the mixer's rate no longer than a
// clip may be, every sample a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/sound/sound_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tahlos;
  std::string why;
  const auto clip = DecodeSoundBytes(std::span(data, size), why);
  if (!clip) {
    if (why.empty()) std::abort();  // every refusal says why
    return 0;
  }
  // At most kMaxClipSeconds at the mixer's rate, and the resampler's few frames.
  if (clip->samples.empty() || clip->samples.size() > size_t{kMaxClipSeconds} * kSoundRate + 256) std::abort();
  for (float s : clip->samples)
    if (!std::isfinite(s)) std::abort();
  return 0;
}
