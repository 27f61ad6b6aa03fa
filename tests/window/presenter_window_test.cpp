// The operator's window in a real X server with one wide screen (SDL sees
// Xvfb's Xinerama screens as one display): the show and "Tahlos – operator"
// side by side, and a whole show played from
// the operator's window alone with xdotool: keys and clicks there pause,
// resume, show a ticket, stop the wheel and open bells. The state stream says
// what the show did; window dumps say what the operator's window showed.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;
using nlohmann::json;

// The operator's window is laid out for 1280x800 and stretches to its window.
constexpr int kLayoutW = 1280, kLayoutH = 800;
constexpr uint32_t kPanel = 0x1E2438, kAlert = 0xC82828, kCalled = 0x288250, kLatest = 0xDC3C32;

class PresenterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunCommand("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
    if (!RunCommand("command -v xwd >/dev/null")) GTEST_SKIP() << "xwd (x11-apps) is not installed";
    dir_ = tahlos::test::MakeTempDir();
    const std::string why =
        x_.Start(dir_ + "/xvfb.log", {"-screen", "0", "2560x1024x24"});
    if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
    x_.UseForChildren();
    state_ = dir_ + "/state.jsonl";
    err_ = dir_ + "/stderr.txt";
  }

  void Start(const std::string& lang) {
    show_.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "20", dir_ + "/tickets.bin", "init"},
                      {"TAHLOS_VIDEO=window", "TAHLOS_PRESENTER=1", "TAHLOS_LANG=" + lang, "TAHLOS_SCALE=1",
                       "TAHLOS_CLOCK_RATE=8", "TAHLOS_RESUME=no", "TAHLOS_SOUND=off", "TAHLOS_STATE=" + state_},
                      err_));
    ASSERT_TRUE(show_.Started());
    ASSERT_FALSE(FindWindow("Tahlos", 30).empty()) << "no show window; the program said: " << ReadAll(err_);
    // Found by its whole name, en dash and all, as the window system holds it.
    ASSERT_TRUE(WaitFor([&] {
      std::string tree;
      RunCommand("xwininfo -root -tree", &tree);
      for (const auto& line : Lines(tree)) {
        const size_t at = line.find("0x");
        if (line.find("\"Tahlos – operator\"") != std::string::npos && at != std::string::npos)
          operator_ = line.substr(at, line.find(' ', at) - at);
      }
      return !operator_.empty();
    }, 30)) << "no operator's window; the program said: " << ReadAll(err_);
    // Standard tools find it by name and by its class of its own.
    std::string found, props;
    EXPECT_TRUE(RunCommand("xdotool search --name operator", &found));
    EXPECT_NE(found.find(std::to_string(std::stoul(operator_, nullptr, 16))), std::string::npos) << found;
    EXPECT_TRUE(RunCommand("xprop -id " + operator_ + " WM_NAME _NET_WM_NAME WM_CLASS", &props));
    EXPECT_NE(props.find("WM_NAME(STRING) = \"Tahlos - operator\""), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"Tahlos – operator\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"tahlos-operator\", \"Tahlos\""), std::string::npos) << props;
    std::string geometry;
    ASSERT_TRUE(RunCommand("xdotool getwindowgeometry --shell " + operator_, &geometry));
    for (const auto& line : Lines(geometry)) {
      if (line.rfind("WIDTH=", 0) == 0) width_ = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) height_ = std::stoi(line.substr(7));
    }
    ASSERT_GT(width_, 0);

    // The pointer in the operator's window, where the clicks and keys go.
    Click(-1, 1200, 740);
  }

  // Window pixels of a point of the layout, which stretches to the window.
  int X(int x) const { return x * width_ / kLayoutW; }
  int Y(int y) const { return y * height_ / kLayoutH; }

  // Moves onto a point of the operator's window and clicks button (none: -1).
  void Click(int button, int x, int y) {
    std::string command = "xdotool mousemove --window " + operator_ + " " + std::to_string(X(x)) + " " +
                          std::to_string(Y(y));
    if (button > 0) command += " click " + std::to_string(button);
    ASSERT_TRUE(RunCommand(command)) << command;
  }
  void Key(const std::string& key) { ASSERT_TRUE(RunCommand("xdotool key " + key)); }

  json Last() {
    const auto lines = Lines(ReadAll(state_));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (json parsed = json::parse(*it, nullptr, false); !parsed.is_discarded()) return parsed;
    }
    return json::object();
  }
  template <typename F>
  bool Until(F condition, double seconds = 30) {
    return WaitFor([&] { return condition(Last()); }, seconds);
  }
  std::string Where() {
    const json last = Last();
    return "mode " + last.value("mode", std::string("?")) + ", state: " + last.dump().substr(0, 300) +
           "; stderr: " + ReadAll(err_);
  }

  uint32_t Pixel(int x, int y) {
    WindowDump dump;
    EXPECT_TRUE(DumpWindow(operator_, dump));
    if (dump.width == 0) return 0;
    return dump.At(X(x), Y(y));
  }

  std::string dir_, state_, err_, operator_;
  int width_ = 0, height_ = 0;
  XServer x_;
  Child show_;
};

TEST_F(PresenterWindow, RunsAWholeShowFromTheOperatorsWindow) {
  Start("cs");
  auto mode = [](const char* m) { return [m](const json& s) { return s.value("mode", "") == m; }; };

  // The opening pause: the status turns red; a ticket key shows the ticket, any key closes it.
  ASSERT_TRUE(Until(mode("paused"))) << Where();
  ASSERT_TRUE(WaitFor([&] { return Pixel(24, 196) == kAlert; }, 5)) << "the status is not red while paused";
  Key("2");
  ASSERT_TRUE(Until([](const json& s) { return s["mode"] == "paused" && s["ticket_shown"] == 2; })) << Where();
  Key("x");
  ASSERT_TRUE(Until([](const json& s) { return s["mode"] == "paused" && s["ticket_shown"].is_null(); })) << Where();

  // A right click goes on, a left click pauses in the wait after a draw, a right click resumes.
  // The show also pauses by itself after a draw now and then (a die thrown,
  // a figure paid: the tickets are new each time): a right click goes on
  // from there too.
  Click(3, 1200, 740);
  const auto own_pause = [](const json& s) { return s.value("mode", "") == "paused" && s.value("draws", 0) > 0; };
  bool running = false;
  for (int attempt = 0; attempt < 5 && !running; ++attempt) {
    ASSERT_TRUE(Until([&](const json& s) { return mode("running")(s) || own_pause(s); })) << Where();
    running = mode("running")(Last());
    if (!running) Click(3, 1200, 740);
  }
  ASSERT_TRUE(running) << Where();
  // A click while the ball rises is read by nobody and gone, as in the show
  // window: the operator clicks again.
  bool paused = false;
  for (int attempt = 0; attempt < 10 && !paused; ++attempt) {
    Click(1, 1200, 740);
    paused = Until(mode("paused"), 3);
  }
  ASSERT_TRUE(paused) << Where();
  const int paused_at = Last()["draws"];
  Click(3, 1200, 740);
  ASSERT_TRUE(Until([&](const json& s) { return s["draws"] > paused_at; })) << Where();

  // On to the end: every pause goes on, every wheel is stopped by a key, every
  // duel is played with the bell buttons, until the credits.
  bool wheel_stopped = false, bell_opened = false;
  const auto end = Clock::now() + std::chrono::seconds(240);
  while (Clock::now() < end) {
    const json s = Last();
    const std::string m = s.value("mode", "");
    if (m == "credits") break;
    if (m == "paused") {
      Click(3, 1200, 740);
    } else if (m == "wheel" && s["wheel"]["spin"] == "spinning") {
      Key("space");
      wheel_stopped = wheel_stopped || Until([](const json& t) { return t["wheel"].is_object() && t["wheel"]["spin"] != "spinning"; }, 5);
    } else if (m == "duel" && s["duel"]["tickets"][0].is_number()) {
      const json& duel = s["duel"];
      const size_t opened = duel["opened"].size();
      EXPECT_NE(Pixel(40 + 40, 652 + 60), kPanel) << "no bell buttons in the duel";
      const int bell = static_cast<int>(opened % duel["bells"].get<size_t>()) + 1;
      Click(1, 40 + (bell - 1) * 95 + 40, 652 + 35);
      const bool done = Until([&](const json& t) { return !t["duel"].is_object() || t["duel"]["opened"].size() > opened; }, 5);
      EXPECT_TRUE(done) << "bell " << bell << " did not open; " << Where();
      bell_opened = bell_opened || done;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  ASSERT_EQ(Last()["mode"], "credits") << Where();
  EXPECT_TRUE(wheel_stopped);
  EXPECT_TRUE(bell_opened);

  // The end as the operator sees it: every number called marked, the last one red.
  const json last = Last();
  const int latest = last["ball"]["number"];
  const int called = last["called"][0];
  auto cell = [](int n, int& x, int& y) {
    x = 650 + (n - 1) / 20 * 52 + 4;
    y = 56 + (n - 1) % 20 * 33 + 4;
  };
  int x = 0, y = 0;
  cell(latest, x, y);
  EXPECT_EQ(Pixel(x, y), kLatest);
  cell(called, x, y);
  EXPECT_EQ(Pixel(x, y), kCalled);
  EXPECT_EQ(Pixel(24, 196), kPanel);
  ASSERT_TRUE(WaitFor([&] { return show_.Exited(); }, 60)) << Where();
  EXPECT_EQ(show_.status(), 0) << ReadAll(err_);
}

}  // namespace
