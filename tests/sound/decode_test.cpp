// Sound files as an operator brings them: every form libsndfile reads comes
// out mono at the mixer's rate, with its length and level kept.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/sound_file.h"
#include "platform/sound/sound_library.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// Half a second of a 440 Hz tone at level 0.5 in every channel.
void WriteTone(const std::string& path, int format, int rate, int channels) {
  // libsndfile takes the form of a file to be written from these three fields, so they are set
  // before sf_open.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
  // Interleaved samples for rate / 2 frames. The division is whole, so 11025 Hz gives 5512 frames.
  std::vector<double> frames(static_cast<size_t>(rate / 2 * channels));
  // i / channels is a whole division giving the frame number: in stereo, samples 6 and 7 both
  // belong to frame 3 and get the same value. With equal channels, averaging them to mono keeps
  // the level at 0.5, while adding them would double it.
  for (size_t i = 0; i < frames.size(); ++i)
    frames[i] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i / channels) / rate);
  // Counts frames, not samples; with two channels it reads twice as many values from the buffer.
  sf_writef_double(f, frames.data(), rate / 2);
  sf_close(f);
}

// The largest distance from zero on either side, 0 for an empty clip.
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
    // Fatal, because the checks below dereference the clip.
    ASSERT_NE(clip, nullptr) << c.name << ": " << why;
    // The length may be off by 5 ms, one hundredth of the half second, which leaves room for
    // rounding when the rate is converted.
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), kSoundRate / 2, kSoundRate / 200) << c.name;
    // The margin of 0.05 allows for coarse 8-bit steps, resampling and Vorbis, which does not keep
    // samples exactly.
    EXPECT_NEAR(Peak(clip->samples), 0.5, 0.05) << c.name;
  }
}

TEST(DecodeSoundFile, WhatIsNoSoundSaysWhy) {
  const std::string dir = test::MakeTempDir();
  test::WriteWholeFile(dir + "/text.wav", "just some words, no wave in them at all");
  test::WriteWholeFile(dir + "/empty.wav", "");
  // missing.wav is not written above, so it stands for a path that cannot be opened.
  for (const char* name : {"text.wav", "empty.wav", "missing.wav"}) {
    std::string why;
    EXPECT_EQ(DecodeSoundFile(dir + "/" + name, why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
}

// Writes a file of n frames of a tone and gives its bytes.
std::string ToneBytes(const std::string& path, int format, int rate, size_t frames) {
  std::vector<float> samples(frames);
  // The tone advances 0.05 radians a frame whatever the rate, since the callers care about the
  // frame count and not the pitch.
  for (size_t i = 0; i < frames; ++i) samples[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  if (!test::WriteSoundFile(path, samples, rate, format)) return {};
  return test::ReadWholeFile(path);
}

// A FLAC's STREAMINFO total samples (36 bits at byte 13 of the block, which
// follows "fLaC" and the block's 4-byte header).
std::string WithFlacTotal(std::string flac, uint64_t total) {
  // Eight bytes come before the block's data, so this is byte 21 of the file.
  const size_t at = 8 + 13;
  // Only the low four bits here belong to the total, its top four; the high four are part of the
  // bits per sample and must stay. The other 32 bits follow, highest byte first: 2^32 puts 1 in
  // this nibble and 0 in the next four bytes.
  flac[at] = static_cast<char>((flac[at] & 0xF0) | static_cast<char>((total >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) flac[at + 1 + i] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
  return flac;
}

// A WAV's data chunk size (at byte 40 of a plain 44-byte header).
std::string WithWavDataSize(std::string wav, uint32_t size) {
  // Lowest byte first, as RIFF stores numbers: 0xFFFFFFF0 becomes F0 FF FF FF.
  for (int i = 0; i < 4; ++i) wav[40 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return wav;
}

TEST(DecodeSoundFile, AHeaderIsNeverTrustedForTheLength) {
  const std::string dir = test::MakeTempDir();
  const std::string flac = ToneBytes(dir + "/t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 22050);
  const std::string wav = ToneBytes(dir + "/t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 22050);
  // WithWavDataSize overwrites bytes 40 to 43, which hold the data size only if the chunk's name
  // stands at byte 36, with no other chunk before it.
  ASSERT_EQ(wav.substr(36, 4), "data");
  struct Case {
    const char* name;
    std::string bytes;
    size_t frames;    // what is heard, 0: nothing
    const char* why;  // what is said of it
  };
  // Both FLAC totals and the oversized WAV still give the 22050 frames really present, with
  // nothing said. A reason does not always mean no clip: the 61 second file is shortened and still
  // heard.
  const Case cases[] = {
      {"total samples unknown.flac", WithFlacTotal(flac, 0), 22050, ""},
      {"2^32 frames.flac", WithFlacTotal(flac, uint64_t{1} << 32), 22050, ""},
      {"data size past the end.wav", WithWavDataSize(wav, 0xFFFFFFF0u), 22050, ""},
      {"data size 0.wav", WithWavDataSize(wav, 0), 0, "no sound in it"},
      {"one hertz.wav", ToneBytes(dir + "/1.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 10), 0, "a sample rate of 1 Hz"},
      {"61 seconds.wav", ToneBytes(dir + "/61.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 61 * 44100),
       size_t{kMaxClipSeconds} * 44100, "cut at 60 s"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    test::WriteWholeFile(path, c.bytes);
    std::string why;
    const auto clip = DecodeSoundFile(path, why);
    // A null clip counts as 0 frames, so refused files fit the same table.
    EXPECT_EQ(clip ? clip->samples.size() : 0, c.frames) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    // The same from the bytes themselves.
    std::string bytes_why;
    // The span only views c.bytes, which lives in the table for the whole loop.
    const auto from_bytes = DecodeSoundBytes(
        std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), bytes_why);
    EXPECT_EQ(from_bytes ? from_bytes->samples.size() : 0, c.frames) << c.name;
  }
}

TEST(FindNoCase, ExactNameFirstThenAnyCase) {
  const std::string dir = test::MakeTempDir();
  // This name and the next differ only in case, so the test needs a file system that keeps them as
  // two files.
  test::WriteWholeFile(dir + "/sndSmich.WAV", "x");
  test::WriteWholeFile(dir + "/sndsmich.wav", "y");
  test::WriteWholeFile(dir + "/sndPOTLESK.wav", "z");
  // Both spellings match when case is ignored, so these two lookups show that the exact name wins
  // whatever order the folder is listed in.
  EXPECT_EQ(FindNoCase(dir, "sndSmich.WAV"), dir + "/sndSmich.WAV");
  EXPECT_EQ(FindNoCase(dir, "sndsmich.wav"), dir + "/sndsmich.wav");
  // The path comes back as spelled on disk, not as asked for.
  EXPECT_EQ(FindNoCase(dir, "sndpotlesk.wav"), dir + "/sndPOTLESK.wav");
  EXPECT_EQ(FindNoCase(dir, "sndzvonek.wav"), "");
  // A folder that does not exist gives the same empty answer as a name not found.
  EXPECT_EQ(FindNoCase(dir + "/nowhere", "sndzvonek.wav"), "");
}

}  // namespace
}  // namespace tahlos
