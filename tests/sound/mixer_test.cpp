// The mixer's channels: the voice in naming order without lagging more than
// 2 s, effects at once over it, the volume.
#include <gtest/gtest.h>

#include <cstdint>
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
  mixer.Play(Level(50, 0.5f), Channel::Voice, 20);    // waits for the first word
  mixer.Play(Level(30, 0.25f), Channel::Effects, 40);  // over the voice
  mixer.Play(Level(30, 0.25f), Channel::Effects, 50);  // over the effect too
  const std::vector<int16_t> out = Take(mixer, 200);
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(out[10], kQuarter);
  EXPECT_EQ(out[39], kQuarter);
  EXPECT_EQ(out[40], 2 * kQuarter);
  EXPECT_EQ(out[50], 24575);  // round(0.75 * 32767)
  EXPECT_EQ(out[70], 2 * kQuarter);
  EXPECT_EQ(out[80], kQuarter);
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

TEST(Mixer, BurstOfVoiceKeepsWithinTwoSeconds) {
  Mixer mixer;
  const uint64_t ms = kSoundRate / 1000;
  const size_t word = 700 * ms;
  // Named together: they would start at 0, 700, 1400, 2100 and 2100 ms; the
  // last two would lag more than 2 s behind their naming.
  std::vector<std::optional<uint64_t>> starts;
  for (int i = 0; i < 5; ++i) starts.push_back(mixer.Play(Level(word, 0.25f), Channel::Voice, 0));
  EXPECT_EQ(starts, (std::vector<std::optional<uint64_t>>{0, 700 * ms, 1400 * ms, std::nullopt, std::nullopt}));
  EXPECT_EQ(mixer.DroppedVoice(), 2u);
  // Named at 300 ms, a word starts at 2100 ms: 1800 ms late, within the rule.
  EXPECT_EQ(mixer.Play(Level(word, 0.5f), Channel::Voice, 300 * ms), 2100 * ms);
  // An effect is never held back.
  EXPECT_EQ(mixer.Play(Level(word, 0.25f), Channel::Effects, 0), 0u);
  const std::vector<int16_t> out = Take(mixer, 3000 * ms);
  EXPECT_EQ(out[2099 * ms], kQuarter);
  EXPECT_EQ(out[2100 * ms], 16384);
  EXPECT_EQ(out[2800 * ms - 1], 16384);
  EXPECT_EQ(out[2800 * ms], 0);
  EXPECT_EQ(out[0], 2 * kQuarter);
}

TEST(Mixer, VolumeScalesAndLoudSumsClip) {
  struct Case {
    int volume;
    float level;
    int copies;
    int16_t expected;
  };
  const Case cases[] = {
      {100, 0.5f, 1, 16384}, {80, 0.5f, 1, 13107}, {0, 0.9f, 1, 0},
      {100, 0.75f, 2, 32767}, {100, -0.75f, 2, -32768},
  };
  for (const Case& c : cases) {
    Mixer mixer(c.volume);
    for (int i = 0; i < c.copies; ++i) mixer.Play(Level(4, c.level), Channel::Effects, 0);
    EXPECT_EQ(Take(mixer, 4)[2], c.expected) << "volume " << c.volume << " level " << c.level;
  }
}

}  // namespace
}  // namespace tahlos
