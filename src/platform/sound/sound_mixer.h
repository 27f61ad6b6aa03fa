// The show's mixer: what both hosts hear. Two channels with a type and a
// volume each: the voice speaks one clip after another in the order they
// were named, as one caller does; effects start at once, over the voice and
// over each other. Time is the mixer's own count of frames (mono, kRate a
// second); the host says at which frame a clip was named, and pulls frames
// out in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tahlos {

inline constexpr int kSoundRate = 44100;

// One decoded sound, mono at kSoundRate, samples in -1..1.
struct Clip {
  std::vector<float> samples;
};

enum class Channel { Voice, Effects };

class Mixer {
 public:
  // A voice clip that would start later than this after it was named is
  // dropped: the caller never lags the picture by more.
  static constexpr uint32_t kMaxVoiceLagMs = 2000;

  // Volume 0..100 scales everything.
  explicit Mixer(int volume = 100);

  // A clip named at frame `at` (a frame already rendered means the next
  // one). Returns the frame it starts at; none when there is nothing to
  // play or a voice clip was dropped for lagging.
  std::optional<uint64_t> Play(std::shared_ptr<const Clip> clip, Channel channel, uint64_t at);
  // The next `frames` frames as 16-bit samples.
  void Render(int16_t* out, size_t frames);

  uint64_t Position() const { return position_; }
  uint64_t DroppedVoice() const { return dropped_; }
  // Nothing plays or waits to play.
  bool Idle() const { return voice_.empty() && effects_.empty(); }

 private:
  struct Playing {
    std::shared_ptr<const Clip> clip;
    uint64_t start = 0;
    uint64_t End() const { return start + clip->samples.size(); }
  };
  static void MixInto(std::vector<float>& mix, uint64_t from, const Playing& p);

  float gain_;
  uint64_t position_ = 0;
  uint64_t voice_free_ = 0;  // the frame at which the voice has said all it was given
  uint64_t dropped_ = 0;
  std::deque<Playing> voice_;
  std::vector<Playing> effects_;
  std::vector<float> mix_;
};

}  // namespace tahlos
