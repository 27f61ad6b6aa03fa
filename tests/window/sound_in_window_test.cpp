// The show's sound in a real window (a private Xvfb), heard through SDL's
// disk audio driver, which writes what the device would play to a file.
// The operator's files give each letter and number a tone of its own and
// every other cue silence, so the first sound after the opening pause must
// be the first ball's letter, then its number.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sound_file.h"
#include "../sound/cue_names.h"
#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;

constexpr int kRate = 44100;

// The tone of a letter or number cue, 0 for the others.
double ToneOf(const std::string& name) {
  const std::string stem = tahlos::test::Lower(name.substr(3, name.find('.') - 3));
  const std::string letters = "bingo";
  if (stem.size() == 1 && letters.find(stem[0]) != std::string::npos) return 500.0 + 100.0 * static_cast<double>(letters.find(stem[0]));
  if (!stem.empty() && std::all_of(stem.begin(), stem.end(), ::isdigit)) return 1000.0 + 50.0 * std::stoi(stem);
  return 0;
}

void WriteCue(const std::string& path, double freq) {
  std::vector<float> s(static_cast<size_t>(kRate / 4));
  for (size_t i = 0; i < s.size(); ++i) s[i] = freq > 0 ? 0.5f * static_cast<float>(std::sin(2 * M_PI * freq * static_cast<double>(i) / kRate)) : 0.0f;
  ASSERT_TRUE(tahlos::test::WriteSoundFile(path, s, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
}

std::vector<int16_t> ReadRaw(const std::string& path) {
  const std::string bytes = ReadAll(path);
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// The frequency of the tone from frame `at` on, by its zero crossings over 100 ms.
double FrequencyAt(const std::vector<int16_t>& s, size_t at) {
  const size_t n = kRate / 10;
  if (at + n + 1 > s.size()) return 0;
  int crossings = 0;
  for (size_t i = at; i < at + n; ++i) crossings += (s[i] < 0) != (s[i + 1] < 0);
  return crossings / 2.0 * 10.0;
}

class SoundInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunCommand("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
    dir_ = tahlos::test::MakeTempDir();
    const std::string why = x_.Start(dir_ + "/xvfb.log");
    if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
    x_.UseForChildren();
    std::filesystem::create_directories(dir_ + "/drive/tp70");
    for (const std::string& name : tahlos::test::AllCueNames()) WriteCue(dir_ + "/drive/tp70/" + name, ToneOf(name));
  }

  // Plays the show up to its first ball: a right click ends the titles'
  // wait, the next the opening pause. Returns the first ball's cues.
  std::vector<std::string> FirstBall(const std::string& sound) {
    const std::string cuelog = dir_ + "/cues-" + sound + ".txt";
    show_.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "3", dir_ + "/tickets.bin", "init"},
                      {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_SOUND=" + sound, "TAHLOS_CUELOG=" + cuelog,
                       "TAHLOS_DRIVE_D=" + dir_ + "/drive", "SDL_AUDIODRIVER=disk",
                       "SDL_DISKAUDIOFILE=" + Heard(sound)},
                      dir_ + "/stderr-" + sound + ".txt"));
    EXPECT_TRUE(show_.Started());
    const std::string window = FindWindow("Tahlos", 30);
    EXPECT_FALSE(window.empty()) << ReadAll(dir_ + "/stderr-" + sound + ".txt");
    if (window.empty()) return {};
    RunCommand("xdotool mousemove --window " + window + " 600 400");
    std::vector<std::string> ball;
    WaitFor(
        [&] {
          ball.clear();
          for (const std::string& line : Lines(ReadAll(cuelog))) {
            const std::string name = line.substr(line.rfind('\\') + 1);
            if (ToneOf(name) > 0) ball.push_back(name);
          }
          if (ball.size() >= 2) return true;
          RunCommand("xdotool click 3");
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          return false;
        },
        60);
    // The ball's call ends well within 2 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    show_.Kill();
    ball.resize(std::min<size_t>(ball.size(), 2));
    return ball;
  }

  std::string Heard(const std::string& sound) { return dir_ + "/heard-" + sound + ".raw"; }

  XServer x_;
  Child show_;
  std::string dir_;
};

TEST_F(SoundInWindow, TheFirstBallIsHeardLetterThenNumber) {
  const std::vector<std::string> ball = FirstBall("on");
  ASSERT_GE(ball.size(), 2u);
  const std::vector<int16_t> heard = ReadRaw(Heard("on"));
  size_t onset = 0;
  while (onset < heard.size() && std::abs(heard[onset]) < 1000) ++onset;
  ASSERT_LT(onset, heard.size()) << "nothing was heard; the first ball was " << ball[0] << " " << ball[1];
  // The letter, a pause of 250 ms, then the number's first word (tens or
  // the number itself), 250 ms each.
  const size_t word = kRate / 4, pause = kRate / 4;
  EXPECT_NEAR(FrequencyAt(heard, onset + 400), ToneOf(ball[0]), 25) << ball[0];
  EXPECT_EQ(FrequencyAt(heard, onset + word + 400), 0) << "the pause after the letter";
  EXPECT_NEAR(FrequencyAt(heard, onset + word + pause + 400), ToneOf(ball[1]), 25) << ball[1];
}

TEST_F(SoundInWindow, NothingIsHeardWithSoundOff) {
  const std::vector<std::string> ball = FirstBall("off");
  ASSERT_GE(ball.size(), 2u) << "the show did not reach its first ball";
  const std::vector<int16_t> heard = ReadRaw(Heard("off"));
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(ReadAll(dir_ + "/stderr-off.txt").find("no sound"), std::string::npos);
}

// Where no device opens (ALSA finds no configuration), the show goes on
// silent and says so in one line, without ALSA's own lines.
TEST_F(SoundInWindow, WithoutADeviceOneLineSaysSo) {
  const std::string err = dir_ + "/stderr-none.txt";
  show_.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "3", dir_ + "/tickets.bin", "init"},
                    {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_DRIVE_D=" + dir_ + "/drive",
                     "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + dir_ + "/no-alsa.conf"},
                    err));
  ASSERT_TRUE(show_.Started());
  EXPECT_FALSE(FindWindow("Tahlos", 30).empty()) << ReadAll(err);
  WaitFor([&] { return ReadAll(err).find("no sound: ") != std::string::npos; }, 30);
  show_.Kill();
  const std::vector<std::string> lines = Lines(ReadAll(err));
  ASSERT_EQ(lines.size(), 1u) << ReadAll(err);
  EXPECT_EQ(lines[0].rfind("no sound: ", 0), 0u) << lines[0];
}

// On a clock faster than real time the device would drop most words: the
// show plays none (the disk driver's file stays silent or is never made)
// and one line says why.
TEST_F(SoundInWindow, AFastClockPlaysNoSoundAndSaysSoOnce) {
  const std::string err = dir_ + "/stderr-fast.txt", heard = Heard("fast");
  show_.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "3", dir_ + "/tickets.bin", "init"},
                    {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_CLOCK_RATE=4", "TAHLOS_OPERATOR=auto",
                     "TAHLOS_CUELOG=" + dir_ + "/cues-fast.txt", "TAHLOS_DRIVE_D=" + dir_ + "/drive",
                     "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard},
                    err));
  ASSERT_TRUE(show_.Started());
  EXPECT_FALSE(FindWindow("Tahlos", 30).empty()) << ReadAll(err);
  // Balls are called (and would be heard) within a few real seconds at four times the clock.
  WaitFor([&] { return Lines(ReadAll(dir_ + "/cues-fast.txt")).size() > 20; }, 60);
  show_.Kill();
  const std::vector<std::string> lines = Lines(ReadAll(err));
  ASSERT_EQ(lines.size(), 1u) << ReadAll(err);
  EXPECT_EQ(lines[0].rfind("no sound: TAHLOS_CLOCK_RATE=4", 0), 0u) << lines[0];
  const std::vector<int16_t> samples = ReadRaw(heard);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
