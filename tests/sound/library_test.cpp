// The cue library reads its files ahead on a thread of its own: once they
// are read a cue's clip is there at once, a file put there later is read
// when first asked for, what cannot be read is said once, on the thread that
// asks, and a file not named as a cue is left alone.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <thread>
#include <vector>

#include "support/sound_file.h"
#include "platform/sound/sound_library.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

void WriteTone(const std::string& path, size_t frames) {
  ASSERT_TRUE(test::WriteSoundFile(path, std::vector<float>(frames, 0.25f), kSoundRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16))
      << path;
}

TEST(CueLibrary, ReadsAheadAndSaysOnceWhatItCannotRead) {
  const std::string pack = test::MakeTempDir();
  WriteTone(pack + "/sndB.WAV", 100);
  test::WriteWholeFile(pack + "/sndbroken.wav", "RIFF no wave here");
  test::WriteWholeFile(pack + "/sndVORKAN.WKS", "the show's own file beside its sounds: never read");
  std::vector<std::string> notes;
  const std::thread::id asker = std::this_thread::get_id();
  bool elsewhere = false;
  CueLibrary library(pack, [&](const std::string& line) {
    notes.push_back(line);
    elsewhere = elsewhere || std::this_thread::get_id() != asker;
  });
  library.WaitLoaded();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "cannot decode " + pack + "/sndbroken.wav: Format not recognised.");
  const CueSound ball = library.Find("d:\\tp70\\sndB.WAV");
  EXPECT_FALSE(ball.loading);
  ASSERT_NE(ball.clip, nullptr);
  EXPECT_EQ(ball.clip->samples.size(), 100u);
  const CueSound broken = library.Find("d:\\tp70\\sndBROKEN.wav");
  EXPECT_FALSE(broken.loading);
  EXPECT_EQ(broken.clip, nullptr);
  EXPECT_EQ(notes.size(), 1u);

  // A file that was not there at the start.
  WriteTone(pack + "/sndI.WAV", 50);
  const CueSound late = library.Find("d:\\tp70\\sndI.WAV");
  EXPECT_TRUE(late.loading);
  EXPECT_EQ(late.clip, nullptr);
  library.WaitLoaded();
  const auto clip = library.Loaded(late.file);
  ASSERT_TRUE(clip.has_value());
  ASSERT_NE(*clip, nullptr);
  EXPECT_EQ((*clip)->samples.size(), 50u);
  EXPECT_FALSE(library.Find("d:\\tp70\\sndI.WAV").loading);
  EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace tahlos
