// The real program in a real window (a private Xvfb), played as an operator
// plays it: mouse clicks and keys through xdotool. The cue log says where
// the show is; the trace of presents says whether the STOP sign is up. The
// window's picture is compared with the framebuffer's own screenshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/record/png.h"
#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;

constexpr int kScale = 2;
constexpr int kStopSignColour = 4;  // the middle of the STOP sign (Red)

// The name a cue path ends with, after the cue directory prefix.
std::string CueName(const std::string& path) {
  const auto at = path.rfind("snd");
  return at == std::string::npos ? path : path.substr(at + 3);
}

bool IsLetterCue(const std::string& name) {
  return name.size() == 5 && name.substr(1) == ".WAV" && std::string("BINGO").find(name[0]) != std::string::npos;
}

class ShowInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunCommand("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
    if (!RunCommand("command -v xwd >/dev/null")) GTEST_SKIP() << "xwd (x11-apps) is not installed";
    dir_ = tahlos::test::MakeTempDir();
    const std::string why = x_.Start(dir_ + "/xvfb.log");
    if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
    x_.UseForChildren();
    cuelog_ = dir_ + "/cues.txt";
    trace_ = dir_ + "/trace.txt";
    shots_ = dir_ + "/shots";
    err_ = dir_ + "/stderr.txt";
  }

  void Start(const std::vector<std::string>& extra_env) {
    std::vector<std::string> env{"TAHLOS_VIDEO=window", "TAHLOS_SCALE=" + std::to_string(kScale),
                                 "TAHLOS_CUELOG=" + cuelog_, "TAHLOS_TRACE=" + trace_, "TAHLOS_SHOTS=" + shots_};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    show_.Reset(Spawn({TAHLOS_BINARY_DIR "/tahlos", "20", dir_ + "/tickets.bin", "init"}, env, err_));
    ASSERT_TRUE(show_.Started());
    window_ = FindWindow("Tahlos", 30);
    ASSERT_FALSE(window_.empty()) << "no window; the program said: " << ReadAll(err_);
    // The pointer rests in the window's corner: over the window, so the
    // clicks and keys go there, and out of the way of the picture.
    Xdotool("mousemove --window " + window_ + " " + std::to_string(640 * kScale - 1) + " " +
            std::to_string(480 * kScale - 1));
  }

  void Xdotool(const std::string& args) {
    ASSERT_TRUE(RunCommand("xdotool " + args)) << "xdotool " << args << " failed";
  }

  std::vector<std::string> Cues() {
    std::vector<std::string> names;
    for (const auto& line : Lines(ReadAll(cuelog_))) {
      if (line.find('\t') != std::string::npos) names.push_back(CueName(line.substr(line.find('\t') + 1)));
    }
    return names;
  }
  int Count(const std::string& name) {
    const auto cues = Cues();
    return static_cast<int>(std::count(cues.begin(), cues.end(), name));
  }
  int Draws() {
    const auto cues = Cues();
    return static_cast<int>(std::count_if(cues.begin(), cues.end(), IsLetterCue));
  }
  std::string Where() {
    const auto cues = Cues();
    std::string tail;
    for (size_t i = cues.size() > 12 ? cues.size() - 12 : 0; i < cues.size(); ++i) tail += " " + cues[i];
    return "after " + std::to_string(Draws()) + " draws; last cues:" + tail + "; stderr: " + ReadAll(err_);
  }

  // The last present, and whether nothing was presented for a while.
  bool Idle(int* stop_colour = nullptr) {
    const auto trace = ReadTrace(trace_);
    double last = 0;
    int colour = -1;
    for (const auto& t : trace) {
      if (t.what == "present") {
        last = t.ms;
        colour = t.value;
      }
    }
    if (stop_colour != nullptr) *stop_colour = colour;
    return colour >= 0 && MonotonicMs() - last > 200;
  }
  bool Paused() {
    int colour = -1;
    return Idle(&colour) && colour == kStopSignColour;
  }
  int Presents() {
    const auto trace = ReadTrace(trace_);
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [](const TraceLine& t) { return t.what == "present"; }));
  }

  // A wheel is on while it has named no outcome yet; a duel until the right bell rang.
  bool WheelOn() { return Count("kolostes.WAV") > Count("tisic.wav") + Count("2xhotovo.wav") + Count("smich.wav"); }
  bool DuelOn() { return Count("cililink.WAV") > Count("ZVONEK.WAV"); }

  // Stops a running wheel with a key.
  void StopWheel() {
    const int outcomes = Count("tisic.wav") + Count("2xhotovo.wav") + Count("smich.wav");
    const int spins_before = Count("TocDal.wav");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Xdotool("key space");
    ++wheel_keys_;
    // The wheel slows for a few seconds, then names its outcome or spins again.
    ASSERT_TRUE(WaitFor(
        [&] { return Count("tisic.wav") + Count("2xhotovo.wav") + Count("smich.wav") > outcomes ||
                     Count("TocDal.wav") > spins_before; },
        30))
        << "the wheel did not stop after Space; " << Where();
  }

  // Clicks the bells from the first on, until the right one rings.
  void PlayDuel() {
    ASSERT_TRUE(WaitFor([&] { return Count("a.WAV") >= Count("cililink.WAV"); }, 10)) << Where();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int k = 1; DuelOn(); ++k) {
      ASSERT_LE(k, 6) << "no bell rang; " << Where();
      const int answers = Count("Smich.WAV") + Count("ZVONEK.WAV");
      Xdotool("mousemove --window " + window_ + " " + std::to_string(kScale * (270 + 75 * (k - 1))) + " " +
              std::to_string(kScale * 100));
      // The duel takes the bell under the cursor at the poll before the press.
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      Xdotool("click 1");
      ++bell_clicks_;
      ASSERT_TRUE(WaitFor([&] { return Count("Smich.WAV") + Count("ZVONEK.WAV") > answers; }, 10))
          << "bell " << k << " did not open; " << Where();
    }
    Xdotool("mousemove --window " + window_ + " " + std::to_string(640 * kScale - 1) + " " +
            std::to_string(480 * kScale - 1));
  }

  // Plays on with right clicks (stopping wheels, playing duels) until the
  // draw count reaches the given one.
  void PlayUntilDraw(int draws, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Draws() < draws) {
      ASSERT_LT(Clock::now(), end) << "the show did not reach draw " << draws << "; " << Where();
      ASSERT_FALSE(show_.Exited()) << "the show ended; " << Where();
      if (DuelOn()) {
        PlayDuel();
      } else if (WheelOn()) {
        StopWheel();
      } else {
        Xdotool("click 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      if (HasFatalFailure()) return;
    }
  }

  // Left-clicks while the show waits (nothing presented for a while) until
  // the STOP sign stands.
  void Pause() {
    ASSERT_TRUE(WaitFor(
        [&] {
          if (Paused()) return true;
          if (WheelOn() || DuelOn()) return false;
          int colour = -1;
          if (Idle(&colour)) {
            RunCommand("xdotool click 1");
            WaitFor([&] { return Paused(); }, 1.5);
          }
          return Paused();
        },
        60))
        << "the show did not pause; " << Where();
    // Keys typed before the pause are read by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Types keys and waits until the picture has changed and stands still.
  void KeyAndSettle(const std::string& key) {
    const int before = Presents();
    Xdotool("key " + key);
    ASSERT_TRUE(WaitFor([&] { return Presents() > before && Idle(); }, 10)) << "key " << key << ": " << Where();
  }

  // Compares the window with a framebuffer screenshot of the same moment,
  // each framebuffer pixel a kScale x kScale block. Empty when they agree.
  std::string CompareWindowWithFramebuffer() {
    std::string mismatch;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string png = shots_ + "/signal-" + std::to_string(++signals_) + ".png";
      kill(show_.pid(), SIGUSR1);
      tahlos::PalettedImage image;
      if (!WaitFor([&] { return tahlos::ReadPng(png, &image); }, 10)) return "no screenshot " + png;
      WindowDump dump;
      if (!DumpWindow(window_, dump)) return "no window dump";
      if (dump.width != 640 * kScale || dump.height != 480 * kScale || image.width != 640 || image.height != 480)
        return "sizes differ: window " + std::to_string(dump.width) + "x" + std::to_string(dump.height);
      std::vector<uint8_t> colours = image.pixels;
      std::sort(colours.begin(), colours.end());
      distinct_colours_ = static_cast<int>(std::unique(colours.begin(), colours.end()) - colours.begin());
      mismatch = Differences(image, dump);
      if (mismatch.empty()) return "";
    }
    return mismatch;
  }

  static std::string Differences(const tahlos::PalettedImage& image, const WindowDump& dump) {
    long count = 0;
    std::string first;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const tahlos::Rgb c = image.palette.at(image.pixels[static_cast<size_t>(y) * image.width + x]);
        const uint32_t want = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        for (int d = 0; d < kScale * kScale; ++d) {
          const uint32_t got = dump.At(kScale * x + d % kScale, kScale * y + d / kScale);
          if (got == want) continue;
          if (count++ == 0) {
            char buf[120];
            std::snprintf(buf, sizeof buf, "framebuffer pixel (%d,%d) is %06X in the window, %06X in the screenshot",
                          x, y, got, want);
            first = buf;
          }
        }
      }
    }
    return count == 0 ? "" : std::to_string(count) + " window pixels differ; " + first;
  }

  XServer x_;
  Child show_;
  std::string dir_, cuelog_, trace_, shots_, err_, window_;
  int signals_ = 0;
  int distinct_colours_ = 0;
  int wheel_keys_ = 0;
  int bell_clicks_ = 0;
};

const std::vector<std::string> kTitleCues = {"velmark.WAV", "hru.WAV", "autor.WAV",
                                             "vorkan.WAV",  "dve.wav", "zabavu.WAV"};

TEST_F(ShowInWindow, AnOperatorPlaysItWithMouseAndKeysAndQuits) {
  Start({});
  if (HasFatalFailure()) return;

  // The titles end in a wait that a right click cuts short; then the show
  // opens paused under the STOP sign.
  ASSERT_TRUE(WaitFor([&] { return Count("zabavu.WAV") == 1; }, 60)) << Where();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool("click 3");
  ASSERT_TRUE(WaitFor([&] { return Paused(); }, 30)) << "no opening pause; " << Where();
  EXPECT_EQ(Cues(), kTitleCues);
  EXPECT_EQ(CompareWindowWithFramebuffer(), "") << "main screen in the opening pause";
  EXPECT_GE(distinct_colours_, 8) << "the main screen should be a picture of many colours";

  Xdotool("click 3");
  ASSERT_TRUE(WaitFor([&] { return Count("kppt.wav") == 1; }, 10)) << "the opening pause did not end; " << Where();
  ASSERT_TRUE(WaitFor([&] { return Draws() >= 1; }, 20)) << Where();

  // Paused: a ticket view (a key closes it), a slower pace, and on.
  Pause();
  if (HasFatalFailure()) return;
  KeyAndSettle("3");
  EXPECT_EQ(CompareWindowWithFramebuffer(), "") << "ticket 3 in view";
  KeyAndSettle("x");
  EXPECT_TRUE(Paused()) << "closing the ticket view puts the STOP sign back";
  Xdotool("key plus");
  const int draws = Draws();
  Xdotool("click 3");
  ASSERT_TRUE(WaitFor([&] { return Draws() > draws; }, 20)) << "a right click goes on; " << Where();

  // On through three wheels (each stopped with a key) and the first duel.
  PlayUntilDraw(21, 300);
  if (HasFatalFailure()) return;
  EXPECT_GE(wheel_keys_, 3);
  EXPECT_GE(bell_clicks_, 1);
  EXPECT_LE(bell_clicks_, 2) << "two bells: the second click is right at the latest";

  // Ctrl+Q, then "n": the dialog closes and the show is still paused.
  Pause();
  if (HasFatalFailure()) return;
  KeyAndSettle("ctrl+q");
  EXPECT_EQ(CompareWindowWithFramebuffer(), "") << "the quit dialog";
  KeyAndSettle("n");
  EXPECT_TRUE(Paused()) << "after 'n' the show stays paused";
  EXPECT_FALSE(show_.Exited());
  const int draws_before_quit = Draws();
  PlayUntilDraw(draws_before_quit + 1, 60);
  if (HasFatalFailure()) return;

  // Ctrl+Q, then "a": the program ends at once, status 0, no credits.
  Pause();
  if (HasFatalFailure()) return;
  KeyAndSettle("ctrl+q");
  Xdotool("key a");
  ASSERT_TRUE(WaitFor([&] { return show_.Exited(); }, 20)) << "'a' did not end the show; " << Where();
  EXPECT_EQ(show_.status(), 0) << ReadAll(err_);

  const auto cues = Cues();
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "konec.WAV"), 0) << "no credits after quitting";
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "opravdu.WAV"), 0);
  // The course: the titles, the opening pause, then draws; a wheel after
  // draws 5, 10 and 15, and the duel after draw 20.
  ASSERT_GE(cues.size(), kTitleCues.size() + 1);
  EXPECT_TRUE(std::equal(kTitleCues.begin(), kTitleCues.end(), cues.begin()));
  EXPECT_EQ(cues[kTitleCues.size()], "kppt.wav");
  int draw = 0;
  std::vector<int> wheels_after, duels_after;
  for (const auto& name : cues) {
    if (IsLetterCue(name)) ++draw;
    if (name == "kolostes.WAV") wheels_after.push_back(draw);
    if (name == "cililink.WAV") duels_after.push_back(draw);
  }
  EXPECT_EQ(std::vector<int>(wheels_after.begin(), wheels_after.begin() + std::min<size_t>(3, wheels_after.size())),
            (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(duels_after, std::vector<int>{20});
  EXPECT_EQ(Count("ZVONEK.WAV"), 1);

  // The dialog's "a" clears the screen before the end.
  tahlos::PalettedImage last;
  ASSERT_TRUE(tahlos::ReadPng(shots_ + "/exit.png", &last));
  EXPECT_TRUE(std::all_of(last.pixels.begin(), last.pixels.end(), [](uint8_t p) { return p == 0; }));
}

// The automatic operator plays a whole show in the window, from the titles
// to the credits' end. The window's clock runs four times real time: the
// same show in a quarter of its six minutes.
// A presentation clicker's keys act as the buttons: Page Down (or Right)
// goes on, Page Up (or Left) pauses a running wait.
TEST_F(ShowInWindow, AClickersPageKeysGoOnAndPause) {
  Start({});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Count("zabavu.WAV") == 1; }, 60)) << Where();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool("key Next");
  ASSERT_TRUE(WaitFor([&] { return Paused(); }, 30)) << "Page Down did not end the titles' wait; " << Where();
  Xdotool("key Next");
  ASSERT_TRUE(WaitFor([&] { return Draws() >= 1; }, 30)) << "Page Down did not end the pause; " << Where();
  for (const char* back : {"Prior", "Left"}) {
    ASSERT_TRUE(WaitFor(
        [&] {
          if (Paused()) return true;
          if (Idle()) {
            RunCommand(std::string("xdotool key ") + back);
            WaitFor([&] { return Paused(); }, 1.5);
          }
          return Paused();
        },
        120))
        << back << " did not pause the show; " << Where();
    const int draws = Draws();
    Xdotool(std::string("key ") + (std::string(back) == "Prior" ? "Right" : "Next"));
    ASSERT_TRUE(WaitFor([&] { return Draws() > draws; }, 20)) << "the pause did not end; " << Where();
  }
}

TEST_F(ShowInWindow, TheAutomaticOperatorPlaysAWholeShowToTheCreditsEnd) {
  Start({"TAHLOS_OPERATOR=auto", "TAHLOS_CLOCK_RATE=4"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return show_.Exited(); }, 600)) << "the show did not end; " << Where();
  EXPECT_EQ(show_.status(), 0) << ReadAll(err_);

  const auto cues = Cues();
  ASSERT_GE(cues.size(), kTitleCues.size() + 3) << Where();
  EXPECT_TRUE(std::equal(kTitleCues.begin(), kTitleCues.end(), cues.begin())) << Where();
  EXPECT_EQ(cues[kTitleCues.size()], "kppt.wav");
  EXPECT_EQ(cues.back(), "opravdu.WAV");
  EXPECT_EQ(cues[cues.size() - 2], "konec.WAV");
  EXPECT_EQ(Count("BINGO.WAV"), 1) << "the game ends with one full card";
  EXPECT_EQ(Count("Absolut.wav"), 1);
  const int draws = Draws();
  EXPECT_GE(draws, 25) << "a full card needs all 25 numbers of a ticket";
  EXPECT_LE(draws, 100);
  // Every wheel and every duel came to its end.
  EXPECT_EQ(Count("kolostes.WAV"), draws / 5 - draws / 20);
  EXPECT_EQ(Count("cililink.WAV"), draws / 20);
  EXPECT_EQ(Count("ZVONEK.WAV"), draws / 20);
}

}  // namespace
