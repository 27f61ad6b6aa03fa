// A track longer than a WAV file holds ends at the file's limit, with one
// line, and its header stays true. The limit is the player's to be told, so
// a file of a few kilobytes stands for one of 4 GiB.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sound/sound.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// Reads four bytes from the highest down, so the byte at the given offset ends up lowest: 2C 00 01
// 00 gives 0x0001002C. The cast to uint8_t keeps a byte above 0x7F from being sign-extended into
// the higher bits. The caller must see to it that four bytes are there, as the index is not
// checked.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

TEST(TrackLimit, TheFramesThatFitKeepEverySizeOfTheHeaderIn32Bits) {
  const uint64_t frames = WavFramesThatFit(kWavLargest);
  EXPECT_EQ(frames, 2147483629u);
  // A frame is one 16-bit sample, so the data takes 4294967258 bytes. With the 36 header bytes
  // that the RIFF size counts, that makes 4294967294, and two more would pass 32 bits.
  const uint64_t data = frames * 2;
  EXPECT_LE(kWavHeaderBytes - 8 + data, uint64_t{0xFFFFFFFF}) << "the RIFF chunk's size";
  EXPECT_GT(kWavHeaderBytes - 8 + data + 2, uint64_t{0xFFFFFFFF}) << "one frame more would not fit";
  EXPECT_LE(kWavHeaderBytes + data, kWavLargest);
  // Three bytes after the header hold one whole frame; the odd byte is left unused.
  EXPECT_EQ(WavFramesThatFit(kWavHeaderBytes + 3), 1u);
  // A limit below the header's own size must give 0, not an unsigned subtraction wrapped round to
  // a huge count.
  EXPECT_EQ(WavFramesThatFit(10), 0u);
}

struct Length {
  const char* what;
  uint32_t show_ms;
  uint64_t largest;    // bytes the file may hold
  // What the file should hold after any cut: 61000 ms would be 2690100 frames, but the last case
  // stops at 2646000.
  uint64_t frames;     // the track's
  bool ends_early;
};

TEST(TrackLimit, ALongerShowEndsTheTrackWhereTheFileIsFull) {
  const Length cases[] = {
      {"shorter than the limit", 1000, 44 + 2 * 50000, 44100, false},
      {"as long as the limit", 1000, 44 + 2 * 44100, 44100, false},
      {"longer than the limit", 1000, 44 + 2 * 1000, 1000, true},
      {"a minute and a second, the limit a second less", 61000, 44 + 2 * (uint64_t{60} * 44100), 60u * 44100, true},
  };
  for (const Length& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = test::MakeTempDir();
    const std::string path = dir + "/show.wav";
    auto library = std::make_shared<CueLibrary>(dir, [](const std::string&) {});
    ::testing::internal::CaptureStderr();
    {
      auto player = MakeTrackPlayer(path, library, 80, c.largest);
      player->Cue(c.show_ms / 2, "d:\\tp70\\sndPOZOR.WAV", CueContext{});
      player->Finish(c.show_ms);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The time is that of the cut, in whole seconds: 1000 frames last about 23 ms, hence 0:00:00.
    // A case with another cut needs its own text here.
    EXPECT_EQ(err, c.ends_early ? "TAHLOS_AUDIO: '" + path + "' ends at " +
                                      (c.frames == 1000 ? std::string("0:00:00") : std::string("0:01:00")) +
                                      ", the most a WAV file holds\n"
                                : "");
    const std::string bytes = test::ReadWholeFile(path);
    // Stops the test on a wrong size, since the header reads below use fixed offsets.
    ASSERT_EQ(bytes.size(), kWavHeaderBytes + 2 * c.frames);
    EXPECT_LE(bytes.size(), c.largest);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes: 2036 for a file of 2044.
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(Le32(bytes, 40), 2 * c.frames);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<uint64_t>(info.frames), c.frames);
    sf_close(f);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
        << "nothing beside the track";
  }
}

}  // namespace
}  // namespace tahlos
