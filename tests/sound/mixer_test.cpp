// The mixer's channels: the voice's announcements in naming order, each
// whole or not at all, effects at once over it, the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sound/sound_mixer.h"

namespace tahlos {
namespace {

// A clip of n frames at one level, so where it plays shows in the sum.
std::shared_ptr<const Clip> Level(size_t n, float level) {
  auto clip = std::make_shared<Clip>();
  clip->samples.assign(n, level);
  return clip;
}

std::vector<int16_t> Take(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames);
  // In uneven blocks, as a device asks.
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min<size_t>(frames - done, 333);
    mixer.Render(out.data() + done, n);
    done += n;
  }
  return out;
}

constexpr int16_t kQuarter = 8192;  // round(0.25 * 32767)

TEST(Mixer, VoiceSpeaksInOrderEffectsStartAtOnce) {
  Mixer mixer;
  mixer.Play(Level(100, 0.25f), Channel::Voice, 10);
  mixer.Play(Level(50, 0.5f), Channel::Voice, 20);     // waits for the first word
  mixer.Play(Level(30, 0.0f), Channel::Effects, 40);  // over the voice
  mixer.Play(Level(30, 0.0f), Channel::Effects, 50);  // over the effect too
  const std::vector<int16_t> out = Take(mixer, 200);
  EXPECT_EQ(mixer.TakeStarts(), (std::vector<std::pair<uint64_t, long>>{{10, 1}, {40, 3}, {50, 4}, {110, 2}}));
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(out[10], kQuarter);
  EXPECT_EQ(out[109], kQuarter);
  EXPECT_EQ(out[110], 16384);  // the second word, right after the first
  EXPECT_EQ(out[159], 16384);
  EXPECT_EQ(out[160], 0);
  EXPECT_TRUE(mixer.Idle());
}

TEST(Mixer, ClipNamedInThePastStartsNow) {
  Mixer mixer;
  Take(mixer, 100);
  mixer.Play(Level(10, 0.25f), Channel::Effects, 5);
  const std::vector<int16_t> out = Take(mixer, 20);
  EXPECT_EQ(out[0], kQuarter);
  EXPECT_EQ(out[9], kQuarter);
  EXPECT_EQ(out[10], 0);
}

// Where each numbered clip began, by its number.
std::map<long, uint64_t> StartsOf(Mixer& mixer) {
  std::map<long, uint64_t> starts;
  for (const auto& [frame, k] : mixer.TakeStarts()) starts[k] = frame;
  return starts;
}

TEST(Mixer, AnnouncementsAreSpokenWholeOrNotAtAll) {
  using facts::Announce;
  const uint64_t ms = kSoundRate / 1000;
  const size_t word = 700 * ms;
  struct Named {
    Announce kind;  // Continues: a word of the one before
    uint32_t at_ms;
    bool taken;  // Open's answer, for an announcement
  };
  struct Case {
    const char* what;
    std::vector<Named> named;
    std::vector<int> heard;  // which of the words began, in order
  };
  const Case cases[] = {
      {"words follow one another",
       {{Announce::Said, 0, true}, {Announce::Continues, 0, true}, {Announce::Said, 0, true}},
       {0, 1, 2}},
      {"a ball overtaken before it began goes whole",
       {{Announce::Winner, 0, true},
        {Announce::Ball, 100, true},
        {Announce::Continues, 100, true},
        {Announce::Ball, 500, true},
        {Announce::Continues, 500, true}},
       {0, 3, 4}},
      {"a ball's call: its letter, a pause, its number's words",
       {{Announce::Ball, 0, true}, {Announce::Continues, 0, true}, {Announce::Continues, 0, true},
        {Announce::Said, 1000, true}},
       {0, 1, 2, 3}},
      {"a ball begun is said to its end",
       {{Announce::Ball, 0, true}, {Announce::Continues, 0, true}, {Announce::Ball, 100, true}},
       {0, 1, 2}},
      {"winners wait however long",
       {{Announce::Winner, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Winner, 0, true}},
       {0, 1, 2, 3, 4}},
      {"late: Pozor goes first, waiting or new",
       {{Announce::Winner, 0, true},
        {Announce::Expendable, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Winner, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Expendable, 10, false},
        {Announce::Continues, 10, false}},
       {0, 3, 4}},
      {"a said one goes only when far too late",
       {{Announce::Winner, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Said, 0, true},
        {Announce::Continues, 0, true},
        {Announce::Said, 0, false}},
       {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    std::vector<std::optional<long>> numbers;
    for (const Named& n : c.named) {
      Take(mixer, n.at_ms * ms - mixer.Position());  // on the clock, as a track is made
      if (n.kind != Announce::Continues) {
        EXPECT_EQ(mixer.Open(n.kind, n.at_ms * ms), n.taken) << c.what;
      }
      numbers.push_back(mixer.Play(Level(word, 0.25f), Channel::Voice, n.at_ms * ms));
    }
    Take(mixer, 6000 * ms - mixer.Position());
    EXPECT_TRUE(mixer.Idle()) << c.what;
    const std::map<long, uint64_t> starts = StartsOf(mixer);
    std::vector<int> heard;
    uint64_t last_end = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (!numbers[i] || !starts.contains(*numbers[i])) continue;
      heard.push_back(static_cast<int>(i));
      const uint64_t start = starts.at(*numbers[i]);
      // The word after a ball's letter waits the pause after the letter.
      const bool after_letter = i > 0 && c.named[i].kind == Announce::Continues && c.named[i - 1].kind == Announce::Ball;
      const uint64_t earliest = last_end + (after_letter ? Mixer::kLetterPauseFrames : 0);
      EXPECT_EQ(start, std::max<uint64_t>(earliest, c.named[i].at_ms * ms)) << c.what << ", word " << i;
      last_end = start + word;
    }
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST(Mixer, EffectsAreNeverHeldBack) {
  Mixer mixer;
  const uint64_t ms = kSoundRate / 1000;
  mixer.Open(facts::Announce::Winner, 0);
  mixer.Play(Level(3000 * ms, 0.25f), Channel::Voice, 0);
  const std::optional<long> effect = mixer.Play(Level(10 * ms, 0.25f), Channel::Effects, 100 * ms);
  ASSERT_TRUE(effect);
  Take(mixer, 200 * ms);
  EXPECT_EQ(StartsOf(mixer).at(*effect), 100 * ms);
}

TEST(Mixer, VolumeScalesAndTheLimiterHoldsLoudSumsBelowFullScale) {
  struct Case {
    int volume;
    float level;
    int copies;
    int16_t expected;
  };
  // round(0.97 * 32767) = 31784: the limiter's ceiling.
  const Case cases[] = {
      {100, 0.5f, 1, 16384}, {80, 0.5f, 1, 13107}, {0, 0.9f, 1, 0},
      {100, 0.75f, 2, 31784}, {100, -0.75f, 2, -31784}, {100, 0.3f, 5, 31784},
  };
  for (const Case& c : cases) {
    Mixer mixer(c.volume);
    for (int i = 0; i < c.copies; ++i) mixer.Play(Level(4, c.level), Channel::Effects, 0);
    EXPECT_EQ(Take(mixer, 4)[2], c.expected) << "volume " << c.volume << " level " << c.level;
  }
  // After a loud moment the gain comes back: a quiet clip later is heard as it is.
  Mixer mixer;
  mixer.Play(Level(100, 0.9f), Channel::Effects, 0);
  mixer.Play(Level(100, 0.9f), Channel::Effects, 0);
  mixer.Play(Level(10, 0.5f), Channel::Effects, kSoundRate);
  const std::vector<int16_t> out = Take(mixer, kSoundRate + 10);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 31784);
  EXPECT_EQ(out[kSoundRate + 5], 16384);
}

TEST(Mixer, EffectsDuckUnderTheVoiceWithoutAJump) {
  const size_t ms = kSoundRate / 1000;
  Mixer mixer;
  mixer.Play(Level(1000 * ms, 0.5f), Channel::Effects, 0);
  mixer.Open(facts::Announce::Said, 300 * ms);
  mixer.Play(Level(300 * ms, 0.0f), Channel::Voice, 300 * ms);  // a silent word: only the effect is heard
  const std::vector<int16_t> out = Take(mixer, 1000 * ms);
  EXPECT_EQ(out[299 * ms], 16384);
  EXPECT_EQ(out[320 * ms], std::lround(0.5 * Mixer::kDuckedGain * 32767));  // about 11 dB down
  EXPECT_EQ(out[599 * ms], std::lround(0.5 * Mixer::kDuckedGain * 32767));
  EXPECT_EQ(out[620 * ms], 16384);
  int largest_step = 0;
  for (size_t i = 1; i < out.size(); ++i) largest_step = std::max(largest_step, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(largest_step, 30);  // 10 ms ramps: no click
}

TEST(Mixer, AnEffectIsNotStartedAgainWithinItsFirst300Ms) {
  const uint64_t ms = kSoundRate / 1000;
  Mixer mixer;
  const auto bell = Level(1000 * ms, 0.25f);
  EXPECT_TRUE(mixer.Play(bell, Channel::Effects, 0));
  const uint64_t repeat = uint64_t{Mixer::kRepeatMs} * kSoundRate / 1000;
  EXPECT_FALSE(mixer.Play(bell, Channel::Effects, repeat - 1));
  EXPECT_TRUE(mixer.Play(Level(10, 0.25f), Channel::Effects, 100 * ms));  // another effect
  EXPECT_TRUE(mixer.Play(bell, Channel::Effects, repeat));
}

}  // namespace
}  // namespace tahlos
