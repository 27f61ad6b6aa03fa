// The show's mixer: what both hosts hear. Two channels with a type and a
// volume each: the voice speaks the caller's announcements one after another
// in the order they were named, each whole or not at all; effects start at
// once, over the voice and over each other. Time is the mixer's own count of
// frames (mono, kRate a second); the host says at which frame a clip was
// named, and pulls frames out in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "facts/show_facts.h"

namespace tahlos {

inline constexpr int kSoundRate = 44100;

// One decoded sound, mono at kSoundRate, samples in -1..1.
struct Clip {
  std::vector<float> samples;
};

enum class Channel { Voice, Effects };

class Mixer {
 public:
  // The voice is late when what it was given before would keep a new
  // announcement waiting longer than this: "Pozor!" and repetitions go.
  static constexpr uint32_t kShortTimeMs = 1000;
  // Contestants, results and titles that would wait longer than this go.
  static constexpr uint32_t kMaxVoiceLagMs = 2000;

  // A ball's call: its letter, this pause, its number.
  static constexpr uint32_t kLetterPauseFrames = uint32_t{facts::kLetterPauseMs} * kSoundRate / 1000;

  // While the voice speaks, effects are lowered by about 11 dB, going down
  // and back up over 10 ms.
  static constexpr float kDuckedGain = 0.28f;
  static constexpr uint32_t kDuckRampFrames = kSoundRate / 100;
  // An effect is not started again while its previous start is this recent.
  static constexpr uint32_t kRepeatMs = 300;
  // The mix at the volume is held below full scale: a peak above this is
  // brought down at once, the gain returning over about 50 ms.
  static constexpr float kCeiling = 0.97f;
  static constexpr uint32_t kLimiterReleaseFrames = kSoundRate / 20;

  // Volume 0..100 scales everything.
  explicit Mixer(int volume = 100);

  // An announcement of this kind opens at frame `at`; the voice words that
  // follow belong to it. Makes room first: a ball's call that has not begun
  // is dropped when a newer one opens, and when the voice is late, every
  // expendable one that has not begun. False when this one is dropped (its
  // words with it): an expendable one when the voice is late, a said one
  // when far too late. Winners and ball calls are always taken.
  bool Open(facts::Announce kind, uint64_t at);
  // A clip named at frame `at` (a frame already rendered means the next
  // one): an effect starts then, a voice word is said in its turn. Returns
  // the clip's number, none when there is nothing to play, the word's
  // announcement was dropped, or the same effect began within kRepeatMs. TakeStarts tells when each numbered clip began.
  std::optional<long> Play(std::shared_ptr<const Clip> clip, Channel channel, uint64_t at);
  // The next `frames` frames as 16-bit samples.
  void Render(int16_t* out, size_t frames);
  // The (frame, clip number) of every clip begun since the last call, in order.
  std::vector<std::pair<uint64_t, long>> TakeStarts() { return std::exchange(starts_, {}); }

  uint64_t Position() const { return position_; }
  // The voice speaks, or has words waiting.
  bool VoiceBusy() const;
  uint64_t DroppedVoice() const { return dropped_; }
  // Announcements of each kind opened and dropped; the largest wait of a
  // ball's call from its naming to its first word (frames).
  struct Tally {
    std::array<uint64_t, 5> opened{}, dropped{};
    uint64_t longest_ball_wait = 0;
  };
  const Tally& Counts() const { return tally_; }
  // Nothing plays or waits to play.
  bool Idle() const { return !VoiceBusy() && effects_.empty(); }

 private:
  struct Playing {
    std::shared_ptr<const Clip> clip;
    uint64_t start = 0;
    long number = 0;
    uint64_t End() const { return start + clip->samples.size(); }
  };
  struct Word {
    std::shared_ptr<const Clip> clip;
    uint64_t named = 0;
    long number = 0;
    uint64_t pause = 0;  // frames of silence after the word before it
  };
  struct Announcement {
    facts::Announce kind = facts::Announce::Said;
    uint64_t named = 0;
    bool begun = false;
    int given = 0;  // words given to it so far
    std::deque<Word> words;
  };
  static void MixInto(std::vector<float>& mix, uint64_t from, const Playing& p);
  uint64_t VoiceFreeAt() const;
  void DropWaiting(facts::Announce kind);
  void CountDropped(const Announcement& a);
  bool StartNextWord(uint64_t from, uint64_t to);
  void RenderVoice(uint64_t to);
  void MixDown(int16_t* out, size_t frames);

  float gain_;
  uint64_t position_ = 0;
  uint64_t dropped_ = 0;
  long numbered_ = 0;
  bool open_dropped_ = false;       // the announcement open now was dropped
  std::optional<Playing> speaking_;  // the voice's word now
  uint64_t said_until_ = 0;          // the end of the last word the voice began
  std::deque<Announcement> said_;    // the last one is open; words wait in order
  std::vector<Playing> effects_;
  std::vector<float> mix_, effects_mix_;
  std::vector<uint8_t> voice_on_;  // the voice sounds at this frame of the block
  float duck_ = 1.0f;              // the effects' gain now
  float limit_ = 1.0f;             // the limiter's gain now
  std::vector<std::pair<uint64_t, long>> starts_;
  Tally tally_;
};

}  // namespace tahlos
