#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tahlos {

Mixer::Mixer(int volume) : gain_(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f) {}

std::optional<uint64_t> Mixer::Play(std::shared_ptr<const Clip> clip, Channel channel, uint64_t at) {
  if (!clip || clip->samples.empty()) return std::nullopt;
  const uint64_t named = std::max(at, position_);
  if (channel == Channel::Effects) {
    effects_.push_back(Playing{std::move(clip), named});
    return named;
  }
  const uint64_t start = std::max(named, voice_free_);
  constexpr uint64_t kMaxLagFrames = uint64_t{kMaxVoiceLagMs} * kSoundRate / 1000;
  if (start - named > kMaxLagFrames) {
    ++dropped_;
    return std::nullopt;
  }
  voice_.push_back(Playing{std::move(clip), start});
  voice_free_ = voice_.back().End();
  return start;
}

// Adds the part of p that falls into the frames from `from` on.
void Mixer::MixInto(std::vector<float>& mix, uint64_t from, const Playing& p) {
  const uint64_t to = from + mix.size();
  const uint64_t begin = std::max(from, p.start);
  const uint64_t end = std::min(to, p.End());
  const float* src = p.clip->samples.data();
  for (uint64_t f = begin; f < end; ++f) mix[f - from] += src[f - p.start];
}

void Mixer::Render(int16_t* out, size_t frames) {
  mix_.assign(frames, 0.0f);
  const uint64_t to = position_ + frames;
  for (const Playing& p : voice_) {
    if (p.start >= to) break;
    MixInto(mix_, position_, p);
  }
  for (const Playing& p : effects_) MixInto(mix_, position_, p);
  while (!voice_.empty() && voice_.front().End() <= to) voice_.pop_front();
  std::erase_if(effects_, [to](const Playing& p) { return p.End() <= to; });
  for (size_t i = 0; i < frames; ++i) {
    const long s = std::lround(mix_[i] * gain_ * 32767.0f);
    out[i] = static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
  }
  position_ = to;
}

}  // namespace tahlos
