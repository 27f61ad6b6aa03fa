// The state model beside the show's own waits (CekejNeboZrychli and the
// pause after a draw), driven by scripted buttons on the headless host: the
// end it announces is the end the host's clock gives, a pause says how much
// of the wait is left, and it never says "draw" while the wait lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "draw/tah.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "screen/cekej.h"
#include "state/state_model.h"
#include "support/headless.h"

namespace tahlos {
namespace {

// Hands the host's events to a model the test owns, and keeps the times at
// which the wait's steps (its 10 ms delays) began.
class Forward final : public HostWatcher {
 public:
  Forward(StateModel& model, std::vector<uint32_t>& steps) : model_(model), steps_(steps) {}
  void Cued(uint32_t ms, std::string_view path) override { model_.Cued(ms, path); }
  void MousePolled(uint32_t ms, const MouseState& m) override { model_.MousePolled(ms, m); }
  void KeyTested(uint32_t ms, bool waiting) override { model_.KeyTested(ms, waiting); }
  void KeyRead(uint32_t ms, uint8_t code) override { model_.KeyRead(ms, code); }
  void Delaying(uint32_t ms, uint32_t delay_ms) override {
    if (delay_ms == facts::kWaitStepMs) steps_.push_back(ms);
    model_.Delaying(ms, delay_ms);
  }

 private:
  StateModel& model_;
  std::vector<uint32_t>& steps_;
};

enum class Which { Titles, Draw, AfterFigure };

struct WaitCase {
  const char* name;
  Which which;
  bool stuj;          // the wait begins stopped
  uint16_t length;    // ms
  const char* script;
  uint32_t settled;   // from this clock time on, every running state names the wait's true end (0: none is checked)
  uint32_t resumed;   // a left press ends the last pause at this time, or 0
  uint32_t goes_on;   // a right press here ends the wait, and the show goes on at once; or 0
  uint32_t paused_from = 0, paused_to = 0;  // the show stands paused between these times
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

struct Said {
  uint32_t ms;
  ShowState state;
  ConsoleView console;
};

class FollowsTheWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(FollowsTheWait, AsTheHostsClockGoes) {
  const WaitCase& c = GetParam();
  StateModel model([] { return true; });
  HeadlessShow show({.script = c.script, .timeout_ms = 600000});
  std::vector<uint32_t> steps;
  show.host().AddWatcher(std::make_unique<Forward>(model, steps));
  std::vector<Said> said;
  model.Listen([&](uint32_t ms, const ShowState& s) { said.push_back({ms, s, model.Console()}); });

  PocetLosu = 4;
  DelayTime = c.length;
  if (c.which != Which::Titles) {
    PripravHru();
    Delay(1);  // the model sees the full drum: the game has begun
    uint8_t letter = 0, number = 0;
    VylosujKouli(letter, number);
    if (c.which == Which::AfterFigure) {
      // As the award of one line leaves the game in the first draw.
      Linie1 = true;
      FigureWonInDraw[1] = 1;
      Cekani = true;
    }
    Delay(1);
  }
  const uint32_t began = show.now();
  if (c.which == Which::AfterFigure) {
    PockejPoTahu();
  } else {
    CekejNeboZrychli(c.stuj, c.which == Which::Titles ? facts::kTitlesWaitMs : c.length);
  }
  const uint32_t end = show.now();

  // The wait's last step begins 10 ms before its end; a right press ends it at once.
  const uint32_t goes_on = c.goes_on != 0 ? c.goes_on : end - facts::kWaitStepMs - 1;
  bool running_seen = false;
  const Said* last_pause = nullptr;
  for (const Said& s : said) {
    if (s.ms < began) continue;
    SCOPED_TRACE("state at " + std::to_string(s.ms) + " ms, the wait ends at " + std::to_string(end));
    if (s.ms < goes_on) {
      EXPECT_NE(s.state.mode, Mode::Draw);
      if (c.which == Which::Titles) {
        EXPECT_NE(s.state.mode, Mode::Running);
      }
    } else if (c.goes_on != 0 && s.ms < end) {
      EXPECT_EQ(s.state.mode, Mode::Draw);
    }
    if (s.ms >= c.paused_from && s.ms < c.paused_to) {
      EXPECT_EQ(s.state.mode, Mode::Paused);
    }
    if (s.state.mode == Mode::Paused && s.ms < end) last_pause = &s;
    if (!s.state.wait_ends_at || c.settled == 0 || s.ms < c.settled) continue;
    running_seen = true;
    EXPECT_LE(std::abs(static_cast<int>(*s.state.wait_ends_at) - static_cast<int>(end)), 1);
  }
  if (c.settled != 0) {
    EXPECT_TRUE(running_seen) << "no running state from " << c.settled << " ms on";
  }
  if (c.resumed != 0) {
    // What was left of the wait runs from its first step after the press
    // (the STOP sign is taken away before it).
    ASSERT_NE(last_pause, nullptr);
    ASSERT_TRUE(last_pause->console.paused_wait_left);
    const auto step = std::find_if(steps.begin(), steps.end(), [&](uint32_t ms) { return ms >= c.resumed; });
    ASSERT_NE(step, steps.end());
    EXPECT_LE(std::abs(static_cast<int>(*step + *last_pause->console.paused_wait_left) - static_cast<int>(end)), 1);
  }
}

constexpr const char* kPausedThenLeft =
    "at 400 press left\nat 405 release left\n"    // pauses the running wait
    "at 900 press left\nat 903 release left\n";   // goes on before the step after it
constexpr const char* kPausedThenRight = "at 400 press left\nat 405 release left\nat 900 click right\n";
constexpr const char* kStopLeftWithLeft = "at 300 press left\nat 303 release left\n";
constexpr const char* kStopLeftWithRight = "at 300 press right\nat 303 release right\n";
// A press still down after the step stops the show again.
constexpr const char* kHeldLeftStopsAgain =
    "at 400 press left\nat 405 release left\n"
    "at 900 press left\nat 960 release left\n"
    "at 1500 press right\nat 1503 release right\n";

INSTANTIATE_TEST_SUITE_P(
    Waits, FollowsTheWait,
    ::testing::Values(
        WaitCase{"a wait that runs its time", Which::Draw, false, 1000, "", 1, 0, 0},
        WaitCase{"paused, then a left press goes on from where the wait stood", Which::Draw, false, 1000,
                 kPausedThenLeft, 900, 900, 0},
        WaitCase{"paused, then a right press ends it", Which::Draw, false, 1000, kPausedThenRight, 0, 0, 900, 410,
                 900},
        WaitCase{"a stop left with a left press runs the whole wait", Which::Draw, true, 1000, kStopLeftWithLeft, 300,
                 300, 0},
        WaitCase{"a left press held past the step stops again", Which::Draw, false, 1000, kHeldLeftStopsAgain, 0, 0,
                 1500, 410, 1500},
        WaitCase{"after a figure: the stop left with a left press, then the wait of the pace", Which::AfterFigure,
                 false, 1000, kStopLeftWithLeft, 300, 300, 0},
        WaitCase{"after a figure: the stop left with a right press, then the wait of the pace", Which::AfterFigure,
                 false, 700, kStopLeftWithRight, 300, 0, 0},
        WaitCase{"the titles' last wait, paused and gone on with a left press", Which::Titles, false, 0,
                 "at 1000 press left\nat 1005 release left\nat 2000 press left\nat 2003 release left\n", 2000, 2000,
                 0, 1010, 2000}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

}  // namespace
}  // namespace tahlos
