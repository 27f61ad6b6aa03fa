// Sound files as an operator brings them: every form libsndfile reads comes
// out mono at the mixer's rate, with its length and level kept.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sound/sound_library.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// Half a second of a 440 Hz tone at level 0.5 in every channel.
void WriteTone(const std::string& path, int format, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
  std::vector<double> frames(static_cast<size_t>(rate / 2 * channels));
  for (size_t i = 0; i < frames.size(); ++i)
    frames[i] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i / channels) / rate);
  sf_writef_double(f, frames.data(), rate / 2);
  sf_close(f);
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}

TEST(DecodeSoundFile, EveryFormReadsAsMonoAtTheMixersRate) {
  struct Case {
    const char* name;
    int format;
    int rate;
    int channels;
  };
  const Case cases[] = {
      {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1},
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1},
      {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 2},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1},
      {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 8000, 2},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
  };
  const std::string dir = test::MakeTempDir();
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    WriteTone(path, c.format, c.rate, c.channels);
    std::string why;
    const auto clip = DecodeSoundFile(path, why);
    ASSERT_NE(clip, nullptr) << c.name << ": " << why;
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), kSoundRate / 2, kSoundRate / 200) << c.name;
    EXPECT_NEAR(Peak(clip->samples), 0.5, 0.05) << c.name;
  }
}

TEST(DecodeSoundFile, WhatIsNoSoundSaysWhy) {
  const std::string dir = test::MakeTempDir();
  test::WriteWholeFile(dir + "/text.wav", "just some words, no wave in them at all");
  test::WriteWholeFile(dir + "/empty.wav", "");
  for (const char* name : {"text.wav", "empty.wav", "missing.wav"}) {
    std::string why;
    EXPECT_EQ(DecodeSoundFile(dir + "/" + name, why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
}

TEST(FindNoCase, ExactNameFirstThenAnyCase) {
  const std::string dir = test::MakeTempDir();
  test::WriteWholeFile(dir + "/sndSmich.WAV", "x");
  test::WriteWholeFile(dir + "/sndsmich.wav", "y");
  test::WriteWholeFile(dir + "/sndPOTLESK.wav", "z");
  EXPECT_EQ(FindNoCase(dir, "sndSmich.WAV"), dir + "/sndSmich.WAV");
  EXPECT_EQ(FindNoCase(dir, "sndsmich.wav"), dir + "/sndsmich.wav");
  EXPECT_EQ(FindNoCase(dir, "sndpotlesk.wav"), dir + "/sndPOTLESK.wav");
  EXPECT_EQ(FindNoCase(dir, "sndzvonek.wav"), "");
  EXPECT_EQ(FindNoCase(dir + "/nowhere", "sndzvonek.wav"), "");
}

}  // namespace
}  // namespace tahlos
