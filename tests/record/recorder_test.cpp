// The recording of a headless host in the test process: what the GIF shows,
// frame by frame, against the framebuffer at the same clock time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/host/host.h"
#include "platform/host/host_base.h"
#include "platform/record/recorder.h"
#include "support/headless.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::GifMovie;
using test::ReadGif;

// The same 0xRRGGBB layout as the GIF reader's colours, so pictures from both sides compare number
// by number.
uint32_t Packed(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// The framebuffer as a viewer would see it.
std::vector<uint32_t> Picture() {
  const auto palette = Gr().PaletteRgb();
  std::vector<uint32_t> picture(kScreenW * kScreenH);
  // The mask keeps the index within the 16 palette entries.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = Packed(palette[Gr().Pixels()[i] & 15]);
  return picture;
}

// Bar includes both corners, hence the - 1: Square(10, 20, 40, Red) fills x 10 to 49 and y 20 to
// 59.
void Square(int x, int y, int size, int color) {
  SetFillStyle(SolidFill, color);
  Bar(x, y, x + size - 1, y + size - 1);
}

// Decodes the GIF, keeping the canvas after every frame.
GifMovie Decode(const std::string& path, std::vector<std::vector<uint32_t>>* canvases = nullptr) {
  GifMovie movie;
  std::string error;
  // push_back copies the canvas, which the reader goes on painting. A failed read is reported as a
  // test failure but does not stop the test; the movie then holds whatever was read.
  EXPECT_TRUE(ReadGif(path, &movie, &error, [&](size_t, const std::vector<uint32_t>& canvas) {
    if (canvases) canvases->push_back(canvas);
  })) << error;
  return movie;
}

// Each test gets a new fixture and so a directory of its own. dir_ must stay declared before
// path_, whose initialiser reads it.
class RecorderTest : public ::testing::Test {
 protected:
  std::string dir_ = test::MakeTempDir();
  std::string path_ = dir_ + "/show.gif";
};

// One row of the script: draw, then let the clock run. new_frame is false where the drawing leaves
// every visible pixel as it was.
struct Step {
  const char* what;
  std::function<void()> draw;
  uint32_t then_wait_ms;
  bool new_frame;  // the GIF gets a frame showing the picture after this step
};

TEST_F(RecorderTest, EveryFrameShowsTheFramebufferOfItsTime) {
  // Palette steps change the picture without touching a pixel: entry Red set to 63 turns the
  // square white. Drawing the green square again changes nothing, and no pixel uses Magenta, so
  // neither step may add a frame. The blue square waits 0 ms but must still get a frame before the
  // green one.
  const Step steps[] = {
      {"a red square on black", [] { Square(10, 20, 40, Red); }, 1000, true},
      {"red turns white", [] { Gr().SetPaletteEntry(Red, 63); }, 500, true},
      {"a blue square", [] { Square(200, 100, 10, Blue); }, 0, true},
      {"a green square at once", [] { Square(300, 300, 10, Green); }, 100, true},
      {"nothing for a while", [] {}, 300, false},
      {"the green square again", [] { Square(300, 300, 10, Green); }, 50, false},
      {"a colour nothing uses changes", [] { Gr().SetPaletteEntry(Magenta, 9); }, 50, false},
      {"white is red again", [] { Gr().SetPaletteEntry(Red, 4); }, 200, true},
  };
  std::vector<std::vector<uint32_t>> expected;
  std::vector<uint32_t> stands_from_ms;
  {
    HeadlessShow show;
    show.host().Record(path_);
    for (const Step& step : steps) {
      // Read before the drawing, so it is the earliest time at which the step's frame may begin.
      const uint32_t before = show.now();
      step.draw();
      if (step.new_frame) {
        // Taken before the wait, while the framebuffer holds just this step's result; the two
        // lists grow together and share their index with the GIF's frames.
        expected.push_back(Picture());
        stands_from_ms.push_back(before);
      }
      Delay(step.then_wait_ms);
    }
    // Read before the recording ends, as the delays have to add up to this time.
    const uint32_t end = show.now();
    show.host().EndRecording();
    ASSERT_FALSE(show.host().Recording()->Failed()) << show.host().Recording()->Error();

    std::vector<std::vector<uint32_t>> canvases;
    const GifMovie movie = Decode(path_, &canvases);
    // Stops the test on a wrong count, because the loop below indexes canvases by the expected
    // frames.
    ASSERT_EQ(movie.frames.size(), expected.size());
    EXPECT_EQ(movie.TotalCs(), static_cast<int>(end / 10)) << "the delays add up to the clock time";
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // Comparing inside EXPECT_TRUE keeps a failure from printing every pixel of two screens.
      EXPECT_TRUE(canvases[i] == expected[i]);
      // A frame stands from its change, or at most one frame time later.
      const int start_ms = movie.StartCs(i) * 10;
      // GIF times are whole centiseconds, so a start may be rounded down: a change at 1004 ms may
      // begin at 1000, and 1000 + 10 still passes.
      EXPECT_GE(start_ms + 10, static_cast<int>(stands_from_ms[i]));
      EXPECT_LE(start_ms, static_cast<int>(stands_from_ms[i] + Recorder::kMinFrameMs + 10));
    }
  }
}

TEST_F(RecorderTest, FramesHoldOnlyTheChangedRectangleAndTheirPalette) {
  {
    HeadlessShow show;
    show.host().Record(path_);
    Square(10, 20, 30, Red);
    Delay(100);
    // The two squares are drawn with no wait between them, yet must come out as two frames with a
    // rectangle each.
    Square(100, 200, 5, Blue);
    Square(120, 210, 5, Blue);
    Delay(100);
    Gr().SetPaletteEntry(Blue, 62);
    Delay(100);
    show.host().EndRecording();
  }
  const GifMovie movie = Decode(path_);
  const auto rect = [&](size_t i) {
    const auto& f = movie.frames.at(i);
    return std::vector<int>{f.x, f.y, f.w, f.h};
  };
  ASSERT_EQ(movie.frames.size(), 4u);
  // The first frame has nothing to build on and covers the whole screen, though only a small
  // square was drawn.
  EXPECT_EQ(rect(0), (std::vector<int>{0, 0, kScreenW, kScreenH}));
  EXPECT_EQ(rect(1), (std::vector<int>{100, 200, 5, 5}));
  EXPECT_EQ(rect(2), (std::vector<int>{120, 210, 5, 5}));
  // The new blue changes both squares at once, so one rectangle must span them: x 100 to 124 is 25
  // wide, y 200 to 214 is 15 high. The red square is not in it.
  EXPECT_EQ(rect(3), (std::vector<int>{100, 200, 25, 15})) << "both blue squares, nothing else";
  // Three of the four frames show the starting palette, so that is the global table and the last
  // frame alone carries its own.
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(movie.frames[i].local_map) << "frame " << i;
  ASSERT_TRUE(movie.frames[3].local_map);
  EXPECT_EQ(movie.frames[3].map.at(Blue), Packed(Kernel::EgaToRgb(62)));
  EXPECT_EQ(movie.frames[0].map.at(Blue), Packed(Kernel::EgaToRgb(1)));
}

// The palette of the start is not the one most frames show: that one is the
// global table, and only a frame with another palette has its own.
TEST_F(RecorderTest, ThePaletteMostFramesShowIsTheGlobalTable) {
  std::vector<std::vector<uint32_t>> expected;
  std::vector<bool> own_palette;
  {
    HeadlessShow show;
    show.host().Record(path_);
    // Notes the picture and whether it should need its own table, then lets it stand for 100 ms so
    // that it becomes a frame.
    const auto frame = [&](bool own) {
      expected.push_back(Picture());
      own_palette.push_back(own);
      Delay(100);
    };
    Square(10, 20, 30, Red);
    frame(true);  // the start's palette
    Gr().SetPaletteEntry(Red, 63);
    // No blue pixel is on the screen yet, so only the change of Red shows; both entries belong to
    // the palette that the next frames share.
    Gr().SetPaletteEntry(Blue, 62);
    frame(false);
    // Four more frames with this palette. With the one before and the last one, 6 of the 8 frames
    // share it.
    for (int i = 0; i < 4; ++i) {
      Square(100 + 20 * i, 200, 10, i % 2 ? Blue : Green);
      frame(false);
    }
    Gr().SetPaletteEntry(Green, 5);
    frame(true);
    // Entry Green goes back to its value from before, so this frame fits the global table again
    // even though it follows one with its own.
    Gr().SetPaletteEntry(Green, 2);
    frame(false);
    show.host().EndRecording();
    ASSERT_FALSE(show.host().Recording()->Failed()) << show.host().Recording()->Error();
  }
  std::vector<std::vector<uint32_t>> canvases;
  const GifMovie movie = Decode(path_, &canvases);
  ASSERT_EQ(movie.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(movie.frames[i].local_map, own_palette[i]);
    EXPECT_TRUE(canvases[i] == expected[i]) << "the framebuffer of its time";
    if (!own_palette[i]) {
      EXPECT_EQ(movie.frames[i].map.at(Red), Packed(Kernel::EgaToRgb(63))) << "the global table";
      EXPECT_EQ(movie.frames[i].map.at(Blue), Packed(Kernel::EgaToRgb(62)));
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing beside it";
}

TEST_F(RecorderTest, BusyDrawingGivesAtMostOneFramePerFrameTime) {
  uint32_t end = 0;
  std::vector<uint32_t> last;
  {
    HeadlessShow show;
    show.host().Record(path_);
    // No waits at all between 200 drawings. The colours run from 1 to 15 and skip 0, the
    // background, so each square is drawn in a visible colour.
    for (int i = 0; i < 200; ++i) Square(i * 3 % 600, i * 2 % 400, 3, 1 + i % 15);
    last = Picture();
    Delay(100);
    end = show.now();
    show.host().EndRecording();
  }
  const GifMovie movie = Decode(path_);
  EXPECT_GT(movie.frames.size(), 2u);
  // The + 1 is for the frame that begins at time 0, before a full frame time has passed.
  EXPECT_LE(movie.frames.size(), end / Recorder::kMinFrameMs + 1);
  // The last frame is left out: the end of the recording cuts it off, so it has no minimum.
  for (size_t i = 0; i + 1 < movie.frames.size(); ++i)
    EXPECT_GE(movie.frames[i].delay_cs, static_cast<int>(Recorder::kMinFrameMs / 10)) << "frame " << i;
  // Frames may be skipped while drawing is busy, but the final picture may not be lost.
  EXPECT_TRUE(movie.canvas == last);
  EXPECT_EQ(movie.TotalCs(), static_cast<int>(end / 10));
}

TEST_F(RecorderTest, AStandLongerThanOneFrameCanSayKeepsItsTime) {
  uint32_t end = 0, second_square = 0;
  {
    HeadlessShow show;
    show.host().Record(path_);
    Square(0, 0, 8, Yellow);
    // 800 s is 80000 cs, more than the 65535 that the 16-bit delay of a GIF frame can hold, so the
    // wait has to be spread over more than one frame.
    Delay(800'000);  // longer than the 655.35 s one frame can stand
    second_square = show.now();
    Square(20, 0, 8, Yellow);
    Delay(1000);
    end = show.now();
    show.host().EndRecording();
  }
  const GifMovie movie = Decode(path_);
  EXPECT_EQ(movie.TotalCs(), static_cast<int>(end / 10));
  // The second square's frame is the one that changes pixel (20, 0).
  size_t i = 0;
  while (i < movie.frames.size() && movie.frames[i].x != 20) ++i;
  // The number of frames that fill the long wait is not fixed, so the square's frame is found by
  // its left edge; this stops the test if there is none.
  ASSERT_LT(i, movie.frames.size());
  EXPECT_NEAR(movie.StartCs(i) * 10, static_cast<int>(second_square), 30);
}

TEST_F(RecorderTest, NothingIsWrittenWithoutGraphics) {
  ::testing::internal::CaptureStderr();
  {
    // Recording is asked for but there is never a picture to record. That must count as no
    // failure: no message and no file, not even an empty one.
    HeadlessShow show(ShowOptions{.graphics = false});
    show.host().Record(path_);
    Delay(500);
    show.host().EndRecording();
    EXPECT_FALSE(show.host().Recording()->Failed());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecorderTest, TheHostClosesAnUnfinishedRecordingWhenItGoes) {
  std::vector<uint32_t> last;
  uint32_t end = 0;
  {
    HeadlessShow show;
    show.host().Record(path_);
    Square(50, 50, 20, LightCyan);
    Delay(300);
    Square(80, 50, 20, LightRed);
    Delay(300);
    // The picture and the time are kept here because the show is gone by the time the GIF is read.
    // EndRecording is not called; leaving this block destroys the show, and that has to finish the
    // file.
    last = Picture();
    end = show.now();
  }
  const GifMovie movie = Decode(path_);
  EXPECT_EQ(movie.frames.size(), 2u);
  EXPECT_EQ(movie.TotalCs(), static_cast<int>(end / 10));
  EXPECT_TRUE(movie.canvas == last);
  EXPECT_FALSE(fs::exists(path_ + ".part"));
}

// The path is a function because the test's directory is known only when the test runs. reason is
// the system's error text expected at the end of the message.
struct Unwritable {
  const char* what;
  std::function<std::string(const std::string& dir)> path;
  const char* reason;
};

TEST_F(RecorderTest, AFailedRecordingSaysSoOnceAndEndsNothing) {
  // The cases fail at different points: the first two paths cannot be opened for writing as files,
  // while /dev/full opens and then refuses the data.
  const Unwritable cases[] = {
      {"a missing directory", [](const std::string& dir) { return dir + "/missing/show.gif"; },
       "No such file or directory"},
      {"a directory", [](const std::string& dir) { return dir; }, "Is a directory"},
      {"a full disk", [](const std::string&) { return std::string("/dev/full"); }, "No space left on device"},
  };
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.path(dir_);
    ::testing::internal::CaptureStderr();
    {
      HeadlessShow show;
      show.host().Record(path);
      // Fifty pictures give a broken recording many chances to complain again, and the loop must
      // still run to its end.
      for (int i = 0; i < 50; ++i) {
        Square(i * 10, i * 5, 40, 1 + i % 15);
        Delay(40);
      }
      show.host().EndRecording();
      EXPECT_TRUE(show.host().Recording()->Failed());
    }
    // Collected after the show is destroyed, so a second message from its closing would be in it
    // too. The comparison is with the whole output, so one extra line fails.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "TAHLOS_RECORD: cannot write '" + path + "': " + c.reason + "\n");
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "no partial file is left";
}

// An empty optional means the variable is not set at all, which is a different case from one set
// to an empty string; neither may start a recording.
struct RecordSetting {
  std::optional<std::string> value;
  bool records;
};

TEST_F(RecorderTest, TheHostRecordsWhereTheSettingSays) {
  const RecordSetting settings[] = {{std::nullopt, false}, {"", false}, {path_, true}};
  for (const RecordSetting& setting : settings) {
    SCOPED_TRACE(setting.value.value_or("(unset)"));
    // Both variables must be in place before MakeHost, as the host takes its settings from them.
    test::ScopedEnv video("TAHLOS_VIDEO", "headless");
    test::ScopedEnv record("TAHLOS_RECORD", setting.value);
    const std::unique_ptr<Host> host = MakeHost();
    // MakeHost returns the general Host, while Recording belongs to HostBase; a host of another
    // kind gives null here and stops the test.
    const auto* base = dynamic_cast<const HostBase*>(host.get());
    ASSERT_NE(base, nullptr);
    if (setting.records) {
      ASSERT_NE(base->Recording(), nullptr);
      EXPECT_EQ(base->Recording()->Path(), *setting.value);
    } else {
      EXPECT_EQ(base->Recording(), nullptr);
    }
  }
}

}  // namespace
}  // namespace tahlos
