// Where the show's window and the operator's go on one display (a private
// Xvfb, with and without a window manager) and on two (Xorg's dummy driver):
// the operator's window never lies over the show. On one display beside it
// where there is room, otherwise hidden with one line that says so, and F12
// brings it up; on two, on the other display. A display that is not there is
// refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
  bool viewable = false;
};

// A window of the given title, exactly, as xwininfo finds it.
std::string WindowTitled(const std::string& title) {
  std::string found;
  WaitFor([&] {
    std::string tree;
    RunCommand("xwininfo -root -tree", &tree);
    for (const auto& line : Lines(tree)) {
      const size_t at = line.find("0x");
      if (line.find("\"" + title + "\":") != std::string::npos && at != std::string::npos)
        found = line.substr(at, line.find(' ', at) - at);
    }
    return !found.empty();
  }, 30);
  return found;
}

// Starts a show of four tickets with the operator's window (and the case's
// settings) into show; the ids of its window and of the operator's, empty
// when one did not come.
std::pair<std::string, std::string> StartWithOperator(Child& show, const std::string& dir,
                                                      const std::vector<std::string>& settings,
                                                      const std::string& err) {
  std::vector<std::string> env{"TAHLOS_VIDEO=window", "TAHLOS_PRESENTER=1", "TAHLOS_SOUND=off", "TAHLOS_RESUME=no"};
  env.insert(env.end(), settings.begin(), settings.end());
  show.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "4", dir + "/tickets.bin", "init"}, env, err));
  return {WindowTitled("Tahlos"), WindowTitled("Tahlos – operator")};
}

Geometry GeometryOf(const std::string& id) {
  Geometry g;
  std::string info;
  RunCommand("xwininfo -id " + id, &info);
  const auto value = [](const std::string& line, const char* key, int& out) {
    const size_t at = line.find(key);
    if (at != std::string::npos) out = std::stoi(line.substr(at + std::string(key).size()));
  };
  for (const auto& line : Lines(info)) {
    value(line, "Absolute upper-left X:", g.x);
    value(line, "Absolute upper-left Y:", g.y);
    value(line, "Width:", g.w);
    value(line, "Height:", g.h);
    if (line.find("Map State: IsViewable") != std::string::npos) g.viewable = true;
  }
  return g;
}

bool Overlap(const Geometry& a, const Geometry& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct Case {
  const char* what;
  const char* screen;
  bool window_manager;
  std::vector<std::string> env;
  bool beside;  // false: hidden, with its line
};

class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, TheOperatorsWindowNeverLiesOverTheShow) {
  const Case& c = GetParam();
  for (const char* tool : {"xdotool", "xwininfo", "openbox"}) {
    if (!RunCommand(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  const std::string why = x.Start(dir + "/xvfb.log", {"-screen", "0", c.screen});
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x.UseForChildren();
  Child wm;
  if (c.window_manager) {
    const std::string ready = dir + "/wm-ready";
    wm.Reset(Spawn({"openbox", "--startup", "touch " + ready}, {}, dir + "/wm.txt"));
    ASSERT_TRUE(WaitFor([&] { return RunCommand("test -e '" + ready + "'"); }, 20)) << "openbox did not start";
  }
  const std::string err = dir + "/stderr.txt";
  Child show;
  const auto [show_id, side_id] = StartWithOperator(show, dir, c.env, err);
  ASSERT_FALSE(show_id.empty()) << ReadAll(err);
  ASSERT_FALSE(side_id.empty()) << ReadAll(err);
  // The window manager has put them in place by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const Geometry show_at = GeometryOf(show_id), side_at = GeometryOf(side_id);
  ASSERT_TRUE(show_at.viewable);
  const std::string said = ReadAll(err);
  if (c.beside) {
    EXPECT_TRUE(side_at.viewable);
    EXPECT_FALSE(Overlap(show_at, side_at)) << "show " << show_at.x << "," << show_at.y << " " << show_at.w << "x"
                                            << show_at.h << "; operator " << side_at.x << "," << side_at.y << " "
                                            << side_at.w << "x" << side_at.h;
    EXPECT_GE(side_at.w, 640);
    EXPECT_EQ(said.find("operator's window"), std::string::npos) << said;
  } else {
    EXPECT_FALSE(side_at.viewable && Overlap(show_at, side_at)) << "it lies over the show";
    EXPECT_NE(said.find("operator's window: hidden"), std::string::npos) << said;
    EXPECT_NE(said.find("F12"), std::string::npos) << said;
    // F12 in the show's window brings it up.
    ASSERT_TRUE(RunCommand("xdotool mousemove --window " + show_id + " 10 10 key --window " + show_id + " F12"));
    EXPECT_TRUE(WaitFor([&] { return GeometryOf(side_id).viewable; }, 10)) << "F12 did not bring it up";
  }
  // All of it on the display, its foot line too, once its frame is known.
  const int screen_w = std::stoi(c.screen), screen_h = std::stoi(std::string(c.screen).substr(5));
  EXPECT_TRUE(WaitFor([&] {
    const Geometry g = GeometryOf(side_id);
    return g.x >= 0 && g.y >= 0 && g.x + g.w <= screen_w && g.y + g.h <= screen_h;
  }, 5)) << "the operator's window reaches past the display";
}

const Case kCases[] = {
    {"wide", "2560x800x24", false, {}, true},
    {"wide_managed", "2560x800x24", true, {}, true},
    {"no_room", "1920x1080x24", false, {}, false},
    {"fullscreen", "2560x800x24", true, {"TAHLOS_FULLSCREEN=1"}, false},
    {"small_managed", "1280x800x24", true, {}, false},
};

INSTANTIATE_TEST_SUITE_P(OneDisplay, Placement, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(ShowDisplay, WithoutTheOperatorsWindowNothingIsSaidOfIt) {
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  const std::string why = x.Start(dir + "/xvfb.log", {"-screen", "0", "1024x768x24"});
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x.UseForChildren();
  const std::string err = dir + "/stderr.txt";
  Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", "4", dir + "/tickets.bin", "init"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_SOUND=off", "TAHLOS_RESUME=no"}, err));
  ASSERT_FALSE(WindowTitled("Tahlos").empty()) << ReadAll(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ReadAll(err), "");
}

TEST(ShowDisplay, ADisplayThatIsNotThereIsRefused) {
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  const std::string why = x.Start(dir + "/xvfb.log");
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x.UseForChildren();
  const std::string err = dir + "/stderr.txt";
  Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", "4", dir + "/tickets.bin", "init"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_SHOW_DISPLAY=9"}, err));
  ASSERT_TRUE(WaitFor([&] { return show.Exited(); }, 30));
  EXPECT_EQ(show.status(), 1);
  EXPECT_EQ(ReadAll(err), "TAHLOS_SHOW_DISPLAY: '9' names no display here (there is one: 0)\n");
  EXPECT_FALSE(RunCommand("test -e '" + dir + "/tickets.bin'")) << "nothing is written before the refusal";
}

// Two displays, as a projector beside the operator's screen: Xorg with the
// dummy video driver and two RandR outputs, which SDL counts as two displays
// (Xvfb's screens under Xinerama it does not). The show goes to the display
// TAHLOS_SHOW_DISPLAY names (the last by default), the operator's window to
// the other, whole, and neither lies over the other.
namespace two_heads {

constexpr int kW = 1920, kH = 1080;
constexpr const char* kMode = "138.50 1920 1968 2000 2080 1080 1083 1088 1111 +hsync -vsync";

struct Case {
  const char* what;
  std::vector<std::string> env;
  int show_on;  // the display the show's window goes to
};

bool Within(const Geometry& g, int display) {
  return g.x >= display * kW && g.x + g.w <= (display + 1) * kW && g.y >= 0 && g.y + g.h <= kH;
}

class TwoDisplays : public ::testing::TestWithParam<Case> {};

TEST_P(TwoDisplays, TheOperatorsWindowGoesToTheOtherDisplay) {
  const Case& c = GetParam();
  for (const char* tool : {"xrandr", "xwininfo"}) {
    if (!RunCommand(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  const std::string why = x.StartTwoHeads(dir, kMode, kW, kH);
  if (!why.empty()) GTEST_SKIP() << "no Xorg with two displays: " << why;
  x.UseForChildren();
  const std::string err = dir + "/stderr.txt";
  Child show;
  const auto [show_id, side_id] = StartWithOperator(show, dir, c.env, err);
  ASSERT_FALSE(show_id.empty()) << ReadAll(err);
  ASSERT_FALSE(side_id.empty()) << ReadAll(err);
  Geometry show_at, side_at;
  const bool placed = WaitFor([&] {
    show_at = GeometryOf(show_id);
    side_at = GeometryOf(side_id);
    return show_at.viewable && side_at.viewable && Within(show_at, c.show_on) && Within(side_at, 1 - c.show_on);
  }, 10);
  EXPECT_TRUE(placed) << "show " << show_at.x << "," << show_at.y << " " << show_at.w << "x" << show_at.h
                      << (show_at.viewable ? "" : " (not shown)") << "; operator " << side_at.x << "," << side_at.y
                      << " " << side_at.w << "x" << side_at.h << (side_at.viewable ? "" : " (not shown)") << "\n"
                      << ReadAll(err);
  EXPECT_FALSE(Overlap(show_at, side_at));
  EXPECT_GE(side_at.w, 640);
  EXPECT_EQ(ReadAll(err).find("operator's window"), std::string::npos) << "nothing to say: it has its own display";
}

const Case kCases[] = {
    {"show_on_the_last", {}, 1},
    {"show_on_the_first", {"TAHLOS_SHOW_DISPLAY=0"}, 0},
    {"show_fullscreen", {"TAHLOS_FULLSCREEN=1"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Xorg, TwoDisplays, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace two_heads

}  // namespace
