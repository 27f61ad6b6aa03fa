// The window host in a real window: a private X server (Xvfb), the probe
// program in it at scale 2, and xdotool as the operator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

namespace {

using namespace tahlos::xsession;

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = x_.Start(::testing::TempDir() + "xvfb_" + std::to_string(getpid()) + ".log");
    if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
    x_.UseForChildren();
    if (!RunCommand("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
    log_ = ::testing::TempDir() + "window_probe_" + std::to_string(getpid()) + ".log";
    err_ = log_ + ".err";
  }

  void TearDown() override {
    if (probe_ > 0) {
      kill(probe_, SIGKILL);
      waitpid(probe_, nullptr, 0);
    }
  }

  // Starts a program at scale 2 and finds its window.
  void StartInWindow(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> full_env{"TAHLOS_SCALE=2", "TAHLOS_VIDEO=window"};
    full_env.insert(full_env.end(), env.begin(), env.end());
    probe_ = Spawn(args, full_env, err_);
    ASSERT_GT(probe_, 0);
    std::string out;
    ASSERT_TRUE(RunCommand("timeout 30 xdotool search --sync --name '^Tahlos$' 2>/dev/null", &out))
        << "no window; the program said: " << ReadAll(err_);
    window_ = Lines(out).at(0);
  }

  void StartProbe(bool cursor) {
    std::vector<std::string> args{WINDOW_PROBE, log_};
    if (cursor) args.emplace_back("cursor");
    StartInWindow(args);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log_).find("ready\n") != std::string::npos || Exited(); }))
        << "the probe did not start graphics";
    ASSERT_FALSE(Exited()) << "the probe ended: " << ReadAll(err_);
  }

  bool Exited() {
    int status = 0;
    if (probe_ <= 0) return true;
    if (waitpid(probe_, &status, WNOHANG) != probe_) return false;
    probe_ = -1;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  std::map<std::string, int> Geometry() {
    std::string out;
    EXPECT_TRUE(RunCommand("xdotool getwindowgeometry --shell " + window_, &out));
    std::map<std::string, int> g;
    for (const auto& line : Lines(out)) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return g;
  }

  // Moves the pointer onto framebuffer pixel (x, y) of the window at scale 2
  // and waits until the probe has seen it there.
  // (origin_x, origin_y): where the picture starts in the window.
  void MoveTo(int x, int y, int origin_x = 0, int origin_y = 0, int scale = 2) {
    const std::string seen = "at " + std::to_string(x) + " " + std::to_string(y);
    const auto lines_before = Lines(ReadAll(log_));
    const auto before = std::count(lines_before.begin(), lines_before.end(), seen);
    ASSERT_TRUE(RunCommand("xdotool mousemove --window " + window_ + " " +
                           std::to_string(origin_x + scale * x + scale / 2) + " " +
                           std::to_string(origin_y + scale * y + scale / 2)));
    ASSERT_TRUE(WaitFor([&] {
      const auto lines = Lines(ReadAll(log_));
      return std::count(lines.begin(), lines.end(), seen) > before;
    }))
        << "the probe never saw the mouse at " << x << "," << y << "; log:\n" << ReadAll(log_);
  }

  // Starts openbox and waits until it manages windows (it then runs its
  // start-up command).
  void StartWindowManager() {
    const std::string ready = err_ + ".wm-ready";
    std::remove(ready.c_str());
    wm_.Reset(Spawn({"openbox", "--startup", "touch " + ready}, {}, err_ + ".wm"));
    ASSERT_TRUE(wm_.Started());
    ASSERT_TRUE(WaitFor([&] { return RunCommand("test -e '" + ready + "'"); }))
        << "openbox did not start: " << ReadAll(err_ + ".wm");
  }

  std::vector<std::string> LoggedLines(const std::string& prefix) {
    std::vector<std::string> picked;
    for (const auto& line : Lines(ReadAll(log_))) {
      if (line.rfind(prefix, 0) == 0) picked.push_back(line);
    }
    return picked;
  }

  XServer x_;
  Child wm_;
  std::string log_, err_, window_;
  pid_t probe_ = -1;
  int exit_status_ = -1;
};

TEST_F(WindowRun, SeesClicksAndKeysInFramebufferTermsAndEndsOnSigterm) {
  StartProbe(false);
  auto g = Geometry();
  EXPECT_EQ(g["WIDTH"], 1280);
  EXPECT_EQ(g["HEIGHT"], 960);

  struct Step {
    int x, y;             // move the pointer here first
    const char* action;   // then this xdotool command
    std::vector<std::string> seen;  // and the probe sees this
  };
  // xdotool's click presses and releases at once: both fall between two polls.
  const Step steps[] = {
      {123, 45, "click 1", {"buttons 1 at 123 45", "buttons 0 at 123 45"}},
      {600, 470, "click 3", {"buttons 2 at 600 470", "buttons 0 at 600 470"}},
      {10, 300, "click 2", {"buttons 4 at 10 300", "buttons 0 at 10 300"}},
      {639, 0, "mousedown 1", {"buttons 1 at 639 0"}},
      {320, 240, "mouseup 1", {"buttons 0 at 320 240"}},
      // A presentation clicker's keys are the buttons: forward the right, back the left.
      {300, 200, "key Next", {"buttons 2 at 300 200", "buttons 0 at 300 200"}},
      {301, 200, "key Right", {"buttons 2 at 301 200", "buttons 0 at 301 200"}},
      {302, 200, "key Prior", {"buttons 1 at 302 200", "buttons 0 at 302 200"}},
      {303, 200, "key Left", {"buttons 1 at 303 200", "buttons 0 at 303 200"}},
  };
  ASSERT_TRUE(WaitFor([&] { return !LoggedLines("buttons").empty(); }));
  // The first poll comes before any input: no button, wherever the mouse is.
  EXPECT_EQ(LoggedLines("buttons")[0].rfind("buttons 0 at", 0), 0u) << LoggedLines("buttons")[0];
  std::vector<std::string> clicks;
  for (const auto& step : steps) {
    MoveTo(step.x, step.y);
    ASSERT_TRUE(RunCommand(std::string("xdotool ") + step.action));
    clicks.insert(clicks.end(), step.seen.begin(), step.seen.end());
    ASSERT_TRUE(WaitFor([&] { return LoggedLines("buttons").size() >= clicks.size() + 1; }))
        << step.action << ": " << ReadAll(log_);
  }
  auto seen = LoggedLines("buttons");
  seen.erase(seen.begin());
  EXPECT_EQ(seen, clicks);

  ASSERT_TRUE(RunCommand("xdotool key --delay 30 plus minus a A 1 ctrl+q alt+a alt+z F1 F10 F11 F12 Return Escape "
                  "BackSpace Tab Up Down Home End Insert Delete "
                  "KP_Up KP_Home KP_Next KP_Begin KP_Insert KP_Delete alt+1 alt+0 ctrl+1 ctrl+0 space"));
  const std::vector<std::string> keys{
      "key 43", "key 45", "key 97", "key 65", "key 49", "key 17", "key 0", "key 30", "key 0",  "key 44",
      "key 0",  "key 59", "key 0",  "key 68", "key 0",  "key 133", "key 0", "key 134", "key 13", "key 27",
      "key 8",  "key 9",  "key 0",  "key 72", "key 0",  "key 80",
      "key 0",  "key 71", "key 0",  "key 79", "key 0",  "key 82",
      "key 0",  "key 83",
      // The keypad with NumLock off (as the X server starts), Alt with digits;
      // Ctrl with a digit is no key.
      "key 0",  "key 72", "key 0",  "key 71", "key 0",  "key 81", "key 0",  "key 76", "key 0",  "key 82",
      "key 0",  "key 83", "key 0",  "key 120", "key 0", "key 129",
      "key 32",
  };
  ASSERT_TRUE(WaitFor([&] { return LoggedLines("key").size() >= keys.size(); })) << ReadAll(log_);
  EXPECT_EQ(LoggedLines("key"), keys);

  // SIGTERM comes to the program as a closed window: status 0 at once.
  kill(probe_, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return Exited(); }, 10)) << "the probe did not end on SIGTERM";
  EXPECT_EQ(exit_status_, 0) << ReadAll(err_);
  EXPECT_NE(ReadAll(log_).find("exit 0\n"), std::string::npos);
}

struct PixelExpect {
  int x, y;  // framebuffer pixel, or a window pixel where said
  uint32_t rgb;
};

// Waits until the window, of the given size, shows each framebuffer pixel as
// a 2x2 block at its place after the origin; says what differs if not.
std::string WaitForPicture(const std::string& window, int width, int height, int origin_x, int origin_y,
                           const std::vector<PixelExpect>& picture, const std::vector<PixelExpect>& window_pixels,
                           int scale = 2) {
  WindowDump dump;
  std::string mismatch;
  auto differs = [&](int wx, int wy, uint32_t rgb, const char* what, int x, int y) {
    const uint32_t got = dump.At(wx, wy);
    if (got == rgb) return false;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s pixel (%d,%d) is %06X, expected %06X", what, x, y, got, rgb);
    mismatch = buf;
    return true;
  };
  const bool ok = WaitFor(
      [&] {
        if (!DumpWindow(window, dump) || dump.width != width || dump.height != height) {
          mismatch = "no dump of " + std::to_string(width) + "x" + std::to_string(height);
          return false;
        }
        for (const auto& e : picture) {
          for (int d = 0; d < scale * scale; ++d) {
            if (differs(origin_x + scale * e.x + d % scale, origin_y + scale * e.y + d / scale, e.rgb, "framebuffer",
                        e.x, e.y))
              return false;
          }
        }
        for (const auto& e : window_pixels) {
          if (differs(e.x, e.y, e.rgb, "window", e.x, e.y)) return false;
        }
        return true;
      },
      10);
  return ok ? "" : mismatch;
}

TEST_F(WindowRun, ShowsThePictureScaledWithTheCursorOverIt) {
  if (!RunCommand("command -v xwd >/dev/null")) GTEST_SKIP() << "xwd (x11-apps) is not installed";
  StartProbe(true);
  MoveTo(200, 200);

  constexpr uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kWhite = 0xFFFFFF, kBlack = 0x000000,
                     kYellow = 0xFFFF55;
  // The cursor's hot spot is (2, 1): its rows 0..3 start at (198, 199).
  const std::vector<PixelExpect> picture = {
      {0, 0, kWhite},     {639, 479, kWhite}, {1, 0, kBlue},       {320, 240, kBlue},
      {100, 100, kRed},   {109, 109, kRed},   {110, 109, kBlue},   {99, 100, kBlue},
      {198, 199, kBlack}, {201, 202, kBlack}, {202, 199, kYellow}, {205, 202, kYellow},
      {206, 199, kWhite}, {209, 202, kWhite}, {210, 199, kBlue},   {213, 202, kBlue},
      {197, 199, kBlue},  {198, 203, kBlue},  {198, 198, kBlue},
  };
  EXPECT_EQ(WaitForPicture(window_, 1280, 960, 0, 0, picture, {}), "");

  // Made larger, the window keeps the whole scale 2, centred, with black bars.
  ASSERT_TRUE(RunCommand("xdotool windowmove " + window_ + " 0 0 windowsize " + window_ + " 1500 1000"));
  constexpr int kOriginX = (1500 - 1280) / 2, kOriginY = (1000 - 960) / 2;
  MoveTo(10, 10, kOriginX, kOriginY);
  MoveTo(200, 200, kOriginX, kOriginY);
  const std::vector<PixelExpect> bars = {
      {kOriginX - 1, kOriginY, kBlack}, {kOriginX, kOriginY - 1, kBlack},
      {kOriginX + 1280, kOriginY + 959, kBlack}, {kOriginX + 1279, kOriginY + 960, kBlack},
      {0, 0, kBlack}, {1499, 999, kBlack},
  };
  EXPECT_EQ(WaitForPicture(window_, 1500, 1000, kOriginX, kOriginY, picture, bars), "");

  // Made smaller, the picture is shown at scale 1, and made larger again at 2.
  ASSERT_TRUE(RunCommand("xdotool windowsize " + window_ + " 1000 700"));
  constexpr int kSmallX = (1000 - 640) / 2, kSmallY = (700 - 480) / 2;
  MoveTo(10, 10, kSmallX, kSmallY, 1);
  MoveTo(200, 200, kSmallX, kSmallY, 1);
  EXPECT_EQ(WaitForPicture(window_, 1000, 700, kSmallX, kSmallY, picture, {{kSmallX - 1, kSmallY, kBlack}}, 1), "");
  ASSERT_TRUE(RunCommand("xdotool windowsize " + window_ + " 1500 1000"));
  MoveTo(10, 10, kOriginX, kOriginY);
  MoveTo(200, 200, kOriginX, kOriginY);
  EXPECT_EQ(WaitForPicture(window_, 1500, 1000, kOriginX, kOriginY, picture, bars), "");
}

TEST_F(WindowRun, TheShowEndsThroughTheQuitDialogTypedIntoItsWindow) {
  const std::string tickets = ::testing::TempDir() + "window_tickets_" + std::to_string(getpid()) + ".bin";
  StartInWindow({TAHLOS_BINARY_DIR "/tahlos", "2", tickets, "init"});
  auto g = Geometry();
  EXPECT_EQ(g["WIDTH"], 1280);
  EXPECT_EQ(g["HEIGHT"], 960);
  // The keys only count once the show waits at its first pause, after the
  // titles: offer Ctrl+Q and then "a" until the program ends.
  const bool ended = WaitFor([&] {
    RunCommand("xdotool key ctrl+q");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    RunCommand("xdotool key a");
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    return Exited();
  }, 90);
  ASSERT_TRUE(ended) << "the show did not end; it said: " << ReadAll(err_);
  EXPECT_EQ(exit_status_, 0) << ReadAll(err_);
  std::remove(tickets.c_str());
}

// The input script plays in the window as headless, on the window's clock:
// keys typed during the titles wait in the buffer for the first pause, and
// there quit the show; a picture is taken at a cue.
TEST_F(WindowRun, TheInputScriptPlaysInTheWindowOnItsClock) {
  const std::string dir = ::testing::TempDir() + "window_script_" + std::to_string(getpid());
  const std::string script = dir + ".txt", cues = dir + ".cues", shots = dir + "_shots";
  std::ofstream(script) << "on zabavu.WAV key ctrl+q\non zabavu.WAV +100 key a\non dve.wav shot captions\n";
  StartInWindow({TAHLOS_BINARY_DIR "/tahlos", "2", dir + ".bin", "init"},
                {"TAHLOS_INPUT=" + script, "TAHLOS_CUELOG=" + cues, "TAHLOS_SHOTS=" + shots, "TAHLOS_CLOCK_RATE=8"});
  ASSERT_TRUE(WaitFor([&] { return Exited(); }, 60)) << "the script did not quit the show: " << ReadAll(err_);
  EXPECT_EQ(exit_status_, 0) << ReadAll(err_);
  const auto logged = Lines(ReadAll(cues));
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.back().find("zabavu.WAV"), std::string::npos) << "quit at the first pause, before the draws";
  EXPECT_TRUE(std::ifstream(shots + "/captions.png").good()) << "the script's picture";
  for (const std::string& f : {script, cues, dir + ".bin", shots + "/captions.png", shots + "/exit.png"})
    std::remove(f.c_str());
  rmdir(shots.c_str());
}

// Fullscreen needs a window manager that honours it; Xvfb alone has none.
TEST_F(WindowRun, StartsFullscreenAndAltEnterTogglesIt) {
  if (!RunCommand("command -v openbox >/dev/null")) GTEST_SKIP() << "openbox is not installed";
  StartWindowManager();
  const std::string tickets = ::testing::TempDir() + "fullscreen_tickets_" + std::to_string(getpid()) + ".bin";
  StartInWindow({TAHLOS_BINARY_DIR "/tahlos", "2", tickets, "init"}, {"TAHLOS_FULLSCREEN=1"});

  std::string last;
  auto size_is = [&](int w, int h) {
    return WaitFor([&] {
      auto g = Geometry();
      last = std::to_string(g["WIDTH"]) + "x" + std::to_string(g["HEIGHT"]);
      return g["WIDTH"] == w && g["HEIGHT"] == h;
    }, 10);
  };
  EXPECT_TRUE(size_is(1600, 1200)) << "not fullscreen at the start: " << last;
  RunCommand("xdotool key --window " + window_ + " alt+Return");
  EXPECT_TRUE(size_is(1280, 960)) << "Alt+Enter did not leave fullscreen: " << last;
  RunCommand("xdotool key --window " + window_ + " alt+Return");
  EXPECT_TRUE(size_is(1600, 1200)) << "Alt+Enter did not return to fullscreen: " << last;
  EXPECT_FALSE(Exited()) << ReadAll(err_);
  std::remove(tickets.c_str());
}

// Under a window manager a click comes with focus and crossing events; they
// leave the picture as it is, so they put up no frame (that frame would
// hold back the one that answers the click). A new size does need one.
TEST_F(WindowRun, PresentsForWindowEventsOnlyWhenThePictureNeedsIt) {
  if (!RunCommand("command -v openbox >/dev/null")) GTEST_SKIP() << "openbox is not installed";
  StartWindowManager();
  const std::string trace = log_ + ".trace";
  std::remove(trace.c_str());
  StartInWindow({WINDOW_PROBE, log_}, {"TAHLOS_TRACE=" + trace});
  ASSERT_TRUE(WaitFor([&] { return ReadAll(log_).find("ready\n") != std::string::npos || Exited(); }));
  ASSERT_FALSE(Exited()) << ReadAll(err_);
  const auto presents = [&] {
    const auto lines = ReadTrace(trace);
    return std::count_if(lines.begin(), lines.end(), [](const TraceLine& t) { return t.what == "present"; });
  };
  // Settled: the first frames (mapping, exposure) are out.
  long settled = -1;
  ASSERT_TRUE(WaitFor([&] {
    const long now = presents();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return now > 0 && now == (settled = presents());
  }, 10));

  RunCommand("xdotool mousemove 5 5");
  MoveTo(50, 50);
  RunCommand("xdotool click --window " + window_ + " 1");
  RunCommand("xdotool windowfocus --sync " + window_);
  RunCommand("xdotool mousemove 5 5");
  MoveTo(60, 60);
  RunCommand("xdotool click --window " + window_ + " 3");
  ASSERT_TRUE(WaitFor([&] { return LoggedLines("buttons 2").size() >= 1; }, 10)) << ReadAll(log_);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(presents(), settled) << "frames put up for focus, crossing or clicks that changed nothing";

  RunCommand("xdotool windowsize --sync " + window_ + " 700 520");
  EXPECT_TRUE(WaitFor([&] { return presents() > settled; }, 10)) << "no frame after the window's size changed";
  EXPECT_FALSE(Exited()) << ReadAll(err_);
}

TEST(WindowHost, WithoutADisplayTheProgramSaysWhyInOneLine) {
  const std::string dir = ::testing::TempDir();
  const std::string log = dir + "window_nodisplay_" + std::to_string(getpid()) + ".log";
  const std::string err = log + ".err";
  const std::string programs[] = {
      "'" + std::string(WINDOW_PROBE) + "' '" + log + "'",
      "'" TAHLOS_BINARY_DIR "/tahlos' 2 '" + log + ".bin' init >/dev/null",
  };
  for (const auto& program : programs) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER TAHLOS_VIDEO=window " + program +
        " 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), 1) << program;
    const std::string text = ReadAll(err);
    EXPECT_EQ(text.rfind("no display: ", 0), 0u) << text;
    EXPECT_NE(text.find("(set TAHLOS_VIDEO=headless to run without a window)\n"), std::string::npos) << text;
    EXPECT_EQ(Lines(text).size(), 1u) << text;
  }
  EXPECT_EQ(ReadAll(log).find("ready"), std::string::npos);
  std::remove((log + ".bin").c_str());
}

// A bad script stops the window's show before anything, as headless.
TEST(WindowHost, ABadInputScriptStopsBeforeAnything) {
  const std::string base = ::testing::TempDir() + "window_badscript_" + std::to_string(getpid());
  std::ofstream(base + ".txt") << "at 100 click left\nat 200 klik left\n";
  const std::string cases[][2] = {
      {base + ".txt", "TAHLOS_INPUT line 2: "},
      {base + ".missing", "TAHLOS_INPUT: cannot read '" + base + ".missing': No such file or directory"},
  };
  for (const auto& [input, said] : cases) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY TAHLOS_VIDEO=window TAHLOS_INPUT='" + input +
                                "' '" TAHLOS_BINARY_DIR "/tahlos' 2 '" + base + ".bin' init >/dev/null 2>'" + base +
                                ".err' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << input;
    const std::string text = ReadAll(base + ".err");
    EXPECT_EQ(text.rfind(said, 0), 0u) << text;
    EXPECT_EQ(Lines(text).size(), 1u) << text;
    EXPECT_FALSE(std::ifstream(base + ".bin").good()) << "init never ran";
  }
  std::remove((base + ".txt").c_str());
  std::remove((base + ".err").c_str());
}

// Named explicitly, the offscreen driver is what the user wants: graphics
// start without a display.
TEST(WindowHost, AnOffscreenDriverNamedExplicitlyIsAccepted) {
  const std::string log = ::testing::TempDir() + "window_offscreen_" + std::to_string(getpid()) + ".log";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen TAHLOS_VIDEO=window "
                              "timeout --preserve-status -s TERM 3 '" + std::string(WINDOW_PROBE) + "' '" + log + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // It ran until timeout's SIGTERM, which ends it like a closed window.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = ReadAll(log);
  EXPECT_EQ(text.rfind("ready\n", 0), 0u) << text;
  EXPECT_NE(text.find("exit 0\n"), std::string::npos) << text;
}

}  // namespace
