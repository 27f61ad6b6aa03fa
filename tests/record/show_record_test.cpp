// Recordings of the real program, headless: a show's GIF against its clock,
// its palette changes and its final screenshot; a record file that cannot be
// written changes nothing of the show's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "platform/kernel/graph.h"
#include "platform/record/png.h"
#include "platform/record/recorder.h"
#include "support/subprocess.h"

namespace tahlos::test {
namespace {

namespace fs = std::filesystem;

uint32_t Packed(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

RunResult RunShow(const std::string& dir, const std::string& record, const std::string& script,
                  uint32_t timeout_ms, bool auto_operator = true) {
  WriteWholeFile(dir + "/input.txt", script);
  RunOptions options;
  options.args = {"20", dir + "/tickets.bin", "init"};
  options.env = {{"TAHLOS_VIDEO", "headless"},
                 {"TAHLOS_SEED", "1"},
                 {"TAHLOS_OPERATOR", auto_operator ? "auto" : "0"},
                 {"TAHLOS_INPUT", dir + "/input.txt"},
                 {"TAHLOS_SHOTS", dir + "/shots"},
                 {"TAHLOS_TIMEOUT_MS", std::to_string(timeout_ms)},
                 {"TAHLOS_RECORD", record}};
  return RunProgram(TahlosBinary(), options);
}

// Shows that record to one file at once each write a file of their own and
// put it in place whole: the last one wins, and a link planted where a
// temporary file might go is never written through.
TEST(ShowRecordTest, ShowsRecordingToOneFileEachLeaveAWholeFile) {
  const std::string dir = MakeTempDir();
  const std::string gif = dir + "/show.gif";
  const std::string victim = dir + "/victim";
  WriteWholeFile(victim, "not to be written");
  fs::create_directory(dir + "/shots");
  fs::create_symlink(victim, gif + ".part");
  fs::create_symlink(victim, dir + "/shots/exit.png.part");
  std::vector<std::future<RunResult>> shows;
  for (int i = 0; i < 4; ++i) {
    const std::string own = dir + "/show" + std::to_string(i);
    fs::create_directory(own);
    WriteWholeFile(own + "/input.txt", "");
    RunOptions options;
    options.args = {"4", own + "/tickets.bin", "init"};
    options.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_SEED", std::to_string(i)}, {"TAHLOS_OPERATOR", "auto"},
                   {"TAHLOS_SHOTS", dir + "/shots"}, {"TAHLOS_TIMEOUT_MS", "4000"}, {"TAHLOS_RECORD", gif}};
    shows.push_back(std::async(std::launch::async, [options] { return RunProgram(TahlosBinary(), options); }));
  }
  for (std::future<RunResult>& show : shows) {
    const RunResult run = show.get();
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "headless timeout after 4000 ms (TAHLOS_TIMEOUT_MS)\n");
  }
  GifMovie movie;
  std::string error;
  EXPECT_TRUE(ReadGif(gif, &movie, &error)) << error;
  PalettedImage picture;
  EXPECT_TRUE(ReadPng(dir + "/shots/exit.png", &picture, &error)) << error;
  EXPECT_EQ(ReadWholeFile(victim), "not to be written");
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  for (const fs::directory_entry& e : fs::directory_iterator(dir + "/shots"))
    names.push_back("shots/" + e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"shots", "shots/exit.png", "shots/exit.png.part", "show.gif",
                                             "show.gif.part", "show0", "show1", "show2", "show3", "victim"}))
      << "no temporary file left";
}

// The operator's window's picture is put in place whole as the show's is:
// a link planted at the old fixed temporary name is never written through,
// and no temporary file stays.
TEST(ShowRecordTest, TheOperatorsPictureAppearsWhole) {
  const std::string dir = MakeTempDir();
  const std::string victim = dir + "/victim";
  WriteWholeFile(victim, "not to be written");
  fs::create_directory(dir + "/shots");
  fs::create_symlink(victim, dir + "/shots/operator-exit.png.part");
  WriteWholeFile(dir + "/shots/operator-exit.png", "an old picture");
  RunOptions options;
  options.args = {"4", dir + "/tickets.bin", "init"};
  options.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_SEED", "5"}, {"TAHLOS_OPERATOR", "auto"},
                 {"TAHLOS_PRESENTER", "1"}, {"TAHLOS_SHOTS", dir + "/shots"}, {"TAHLOS_TIMEOUT_MS", "3000"}};
  const RunResult run = RunProgram(TahlosBinary(), options);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, "headless timeout after 3000 ms (TAHLOS_TIMEOUT_MS)\n");
  EXPECT_TRUE(ReadWholeFile(victim) == "not to be written") << "written through the link";
  EXPECT_EQ(ReadWholeFile(dir + "/shots/operator-exit.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir + "/shots")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"exit.png", "operator-exit.png", "operator-exit.png.part"}))
      << "no temporary file left";
}

TEST(ShowRecordTest, TheGifFollowsTheShowToItsLastPicture) {
  const std::string dir = MakeTempDir();
  const std::string gif = dir + "/show.gif";
  // The timeout ends the run at a known clock time: into the first wheel.
  constexpr uint32_t kTimeoutMs = 17000;
  const RunResult run = RunShow(dir, gif, "", kTimeoutMs);
  ASSERT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err.find("TAHLOS_RECORD"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(gif + ".part"));

  GifMovie movie;
  std::string error;
  ASSERT_TRUE(ReadGif(gif, &movie, &error)) << error;
  EXPECT_EQ(movie.width, kScreenW);
  EXPECT_EQ(movie.height, kScreenH);
  EXPECT_GT(movie.frames.size(), 100u) << "titles, draws and a wheel are many pictures";
  // From graphics start (early in the run) to the timeout; a frame taken
  // just before may stand up to a frame time beyond.
  EXPECT_LE(movie.TotalCs(), static_cast<int>((kTimeoutMs + 1 + Recorder::kMinFrameMs) / 10));
  EXPECT_GE(movie.TotalCs(), static_cast<int>(kTimeoutMs / 10) - 10);

  PalettedImage exit_shot;
  ASSERT_TRUE(ReadPng(dir + "/shots/exit.png", &exit_shot, &error)) << error;
  std::vector<uint32_t> exit_picture;
  for (uint8_t index : exit_shot.pixels) exit_picture.push_back(Packed(exit_shot.palette.at(index)));
  EXPECT_TRUE(movie.canvas == exit_picture) << "the last frame is the screen at the end";

  // The main screen changes palette entries 2 and 13 after the titles: most
  // frames show its palette, the global table; the titles' have their own.
  size_t recoloured = 0, own = 0;
  for (const GifFrame& frame : movie.frames) {
    own += frame.local_map;
    recoloured += !frame.local_map && frame.map.at(2) == Packed(Kernel::EgaToRgb(23)) &&
                  frame.map.at(13) == Packed(Kernel::EgaToRgb(8));
  }
  EXPECT_GT(recoloured, movie.frames.size() / 2);
  EXPECT_GT(own, 0u);
  EXPECT_LT(own, movie.frames.size() / 4);
  EXPECT_TRUE(movie.frames.front().local_map);
  EXPECT_EQ(movie.frames.front().map.at(2), Packed(Kernel::EgaToRgb(2)));
}

struct Ending {
  const char* what;
  std::string script;
  uint32_t timeout_ms;
  bool auto_operator;
  int status;
};

TEST(ShowRecordTest, AFailedRecordingLeavesTheShowItsEnd) {
  const Ending endings[] = {
      // Keys typed during the titles answer the opening pause.
      {"quit", "at 9000 key ctrl+q\nat 9300 key a\n", 60000, false, 0},
      {"timeout", "", 12000, true, 3},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    const std::string dir = MakeTempDir();
    // One that cannot be opened stops the program before the show instead.
    const std::string gif = "/dev/full";
    const RunResult run = RunShow(dir, gif, ending.script, ending.timeout_ms, ending.auto_operator);
    EXPECT_EQ(run.status, ending.status) << run.err;
    const std::string line = "TAHLOS_RECORD: cannot write '" + gif + "': No space left on device\n";
    const size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("TAHLOS_RECORD", at + 1), std::string::npos) << "said once: " << run.err;
    EXPECT_TRUE(fs::exists(dir + "/shots/exit.png")) << "the end of the show went on";
  }
}

// The window host records too. SDL's offscreen driver gives it a window
// without a display; timeout's SIGTERM closes it, as a user would, once
// the titles have begun to draw.
TEST(ShowRecordTest, TheWindowRecordsWhatItShows) {
  const std::string dir = MakeTempDir();
  const std::string gif = dir + "/window.gif";
  RunOptions options;
  options.args = {"--preserve-status", "-s", "TERM", "4", TahlosBinary(), "4", dir + "/tickets.bin", "init"};
  options.env = {{"TAHLOS_VIDEO", "window"}, {"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", std::nullopt},
                 {"WAYLAND_DISPLAY", std::nullopt}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_RECORD", gif}};
  const auto started = std::chrono::steady_clock::now();
  const RunResult run = RunProgram("/usr/bin/timeout", options);
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("TAHLOS_RECORD"), std::string::npos) << run.err;

  GifMovie movie;
  std::string error;
  ASSERT_TRUE(ReadGif(gif, &movie, &error)) << error;
  EXPECT_GT(movie.frames.size(), 1u);
  EXPECT_GT(movie.TotalCs(), 0);
  EXPECT_LE(movie.TotalCs(), wall_ms / 10) << "no more time than the run had";
  // The titles' first colour is set before they draw.
  EXPECT_EQ(movie.frames.front().map.at(8), Packed(Kernel::EgaToRgb(38)));
}

}  // namespace
}  // namespace tahlos::test
