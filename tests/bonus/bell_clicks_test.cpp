// Clicks on the bells from the show's window and from the operator's (whose
// buttons reach the show through ClickAt) follow one rule: a click that no
// poll reads within 100 ms of the press never acts later.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "bonus/bonus.h"
#include "bonus/zvonkohra.h"
#include "platform/host/host_base.h"
#include "platform/host/random.h"
#include "platform/host/watch.h"
#include "facts/show_facts.h"
#include "screen/zvuky.h"
#include "support/headless.h"

namespace tahlos {
namespace {

enum class Way { ShowWindow, OperatorWindow };

struct Click {
  uint32_t at_ms;
  uint8_t bell;
};

// Clicks the bells at their times, at the first poll or delay that comes on
// or after each time, as the window host would hand them in from an event.
// In the show's window the hand brings the cursor onto the bell first.
class Clicker final : public HostWatcher {
 public:
  Clicker(HostBase& host, Way way, std::vector<Click> clicks) : host_(host), way_(way), clicks_(std::move(clicks)) {}
  void MousePolled(uint32_t ms, const MouseState& /*state*/) override { Act(ms); }
  void Delaying(uint32_t ms, uint32_t /*delay_ms*/) override { Act(ms); }

 private:
  static constexpr uint32_t kMoveBeforeMs = 150;

  void Act(uint32_t ms) {
    while (next_ < clicks_.size() && clicks_[next_].at_ms <= ms + kMoveBeforeMs) {
      const int x = facts::BellScreenX(clicks_[next_].bell), y = facts::kBellScreenY;
      if (way_ == Way::ShowWindow && !moved_) {
        host_.FeedMotion(x, y);
        moved_ = true;
      }
      if (clicks_[next_].at_ms > ms) return;
      if (way_ == Way::OperatorWindow) {
        host_.ClickAt(x, y, ms);
      } else {
        host_.FeedButton(kLeftButton, true, ms);
        host_.FeedButton(kLeftButton, false, ms);
      }
      moved_ = false;
      ++next_;
    }
  }

  HostBase& host_;
  Way way_;
  std::vector<Click> clicks_;
  size_t next_ = 0;
  bool moved_ = false;
};

struct Outcome {
  std::vector<std::string> cues;
  std::vector<int32_t> scores;
  int buttons_after = 0;  // what two polls just after the duel see
};

Outcome Play(Way way, uint64_t seed, const std::vector<Click>& clicks) {
  HeadlessShow show;
  show.host().AddWatcher(std::make_unique<Clicker>(show.host(), way, clicks));
  PocetLosu = 12;
  for (int t = 1; t <= PocetLosuMax; ++t) Score[t] = 100000;
  RandSeed(seed);
  Zvonkohra(37, 2);
  Outcome out;
  out.cues = show.cues();
  out.scores.assign(Score.begin() + 1, Score.begin() + PocetLosu + 1);
  for (int i = 0; i < 2; ++i) out.buttons_after |= show.host().MouseStatus().buttons;
  return out;
}

long Count(const std::vector<std::string>& cues, const std::string& name) {
  return std::count(cues.begin(), cues.end(), std::string(Cesta) + name);
}

TEST(BellClicks, DoubleClicksActOnceAndTheSameFromEitherWindow) {
  constexpr uint64_t kSeed = 7;
  RandSeed(kSeed);
  const auto right = static_cast<uint8_t>(Random(2) + 1);
  const auto wrong = static_cast<uint8_t>(3 - right);
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    long wrong_guesses;
  };
  const Case cases[] = {
      {"a double click on the wrong bell, then the right one", {{3000, wrong}, {3200, wrong}, {6000, right}}, 1},
      {"a double click on the right bell", {{3000, right}, {3200, right}}, 0},
      {"a click on the other bell while the right one opens", {{3000, right}, {3200, wrong}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome show = Play(Way::ShowWindow, kSeed, c.clicks);
    const Outcome side = Play(Way::OperatorWindow, kSeed, c.clicks);
    EXPECT_EQ(Count(show.cues, "Smich.WAV"), c.wrong_guesses);
    EXPECT_EQ(Count(show.cues, "ZVONEK.WAV"), 1);
    EXPECT_EQ(side.cues, show.cues);
    EXPECT_EQ(side.scores, show.scores);
    // The winner's prize: the second ticket after one wrong guess, the first otherwise.
    const int32_t prize = static_cast<int32_t>(zvonky::Vyhra(2, static_cast<int>(c.wrong_guesses)));
    EXPECT_EQ(*std::max_element(side.scores.begin(), side.scores.end()), 100000 + prize);
    // Nothing is left over to end the next pause.
    EXPECT_EQ(show.buttons_after & kLeftButton, 0);
    EXPECT_EQ(side.buttons_after & kLeftButton, 0);
  }
  ResetGlobals();
}

}  // namespace
}  // namespace tahlos
