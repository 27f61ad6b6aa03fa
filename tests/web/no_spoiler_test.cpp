// No spoilers for the hall: in a whole seeded headless show served on
// loopback, each ball reaches /state no earlier than the first presented
// frame whose picture shows its number, and within 200 ms of the show's
// clock after it. The number is found in the frame itself, by its glyphs.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/globals.h"
#include "platform/host/host_base.h"
#include "platform/kernel/graph.h"
#include "state/shown_states.h"
#include "state/state_model.h"
#include "support/subprocess.h"
#include "support/web_client.h"
#include "support/whole_show.h"
#include "web/web_server.h"

namespace tahlos::test {
namespace {

using nlohmann::json;

// The drawn ball's number as the drum's ball carries it, centred on the
// ball's column; the ball only moves up from the drum's foot to its neck.
constexpr int kBallX = 100, kNumberAtFootY = 425, kRise = 185;

struct Glyphs {
  std::vector<std::pair<int, int>> ink;  // (x, y) at the foot
  int x1 = kScreenW, y1 = kScreenH, x2 = -1, y2 = -1;
};

Glyphs GlyphsOf(int number) {
  Kernel k;
  k.SetTextJustify(CenterText, CenterText);
  k.SetTextStyle(DefaultFont, HorizDir, 2);
  k.SetColor(White);
  k.OutTextXY(kBallX, kNumberAtFootY, std::to_string(number));
  Glyphs g;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      if (k.At(x, y) == 0) continue;
      g.ink.emplace_back(x, y);
      g.x1 = std::min(g.x1, x), g.y1 = std::min(g.y1, y), g.x2 = std::max(g.x2, x), g.y2 = std::max(g.y2, y);
    }
  return g;
}

// The picture shows the number: its glyphs black, and nothing else black
// within them (the ball's yellow, its rim at a wide number's corners), at
// some height of the rise.
bool Shows(const Kernel& frame, const Glyphs& g) {
  for (int up = 0; up <= kRise; ++up) {
    bool all = true;
    for (const auto& [x, y] : g.ink)
      if (frame.At(x, y - up) != Black) {
        all = false;
        break;
      }
    if (!all) continue;
    std::vector<bool> inked(static_cast<size_t>((g.x2 - g.x1 + 1) * (g.y2 - g.y1 + 1)));
    for (const auto& [x, y] : g.ink) inked[static_cast<size_t>((y - g.y1) * (g.x2 - g.x1 + 1) + x - g.x1)] = true;
    for (int y = g.y1; y <= g.y2 && all; ++y)
      for (int x = g.x1; x <= g.x2 && all; ++x)
        if (!inked[static_cast<size_t>((y - g.y1) * (g.x2 - g.x1 + 1) + x - g.x1)] && frame.At(x, y - up) == Black)
          all = false;
    if (all) return true;
  }
  return false;
}

struct Moment {
  uint64_t frame;  // the how-manyth presented frame
  uint32_t ms;
};

// What the test saw: per number, the first frame that showed it and the
// first frame after which /state carried it.
struct Seen {
  std::map<int, Moment> shown, carried;
  uint64_t frames = 0;
  uint64_t published = 0;  // states the model has handed to the feed
  uint16_t port = 0;
  std::string failure;
};
Seen& Watched() {
  static Seen seen;
  return seen;
}

// At each presented frame, after the feed has let out what it shows: the
// numbers the picture shows, and those /state carries once the server has
// every state let out.
class Hall final : public HostWatcher {
 public:
  void Presented(uint32_t ms) override {
    Seen& s = Watched();
    ++s.frames;
    LookAtFrame(s, ms);
    if (s.published != asked_) AskState(s, ms);
  }

 private:
  void LookAtFrame(Seen& s, uint32_t ms) {
    if (Probiha == Faze::Zacatek) return;
    std::array<bool, 101> in_drum{};
    for (int L = 1; L <= 5; ++L)
      for (int i = 1; i <= MaxRand[L]; ++i) in_drum[Pole[L][i]] = true;
    for (int n = 1; n <= 100; ++n) {
      if (in_drum[n] || s.shown.contains(n)) continue;
      if (!glyphs_[n]) glyphs_[n] = GlyphsOf(n);
      if (Shows(Gr(), *glyphs_[n])) s.shown[n] = {s.frames, ms};
    }
  }

  void AskState(Seen& s, uint32_t ms) {
    asked_ = s.published;
    for (int tries = 0; tries < 500; ++tries) {
      const Response r = Get(s.port, "/state");
      if (r.status == 200) {
        const json state = json::parse(r.body);
        if (state["seq"].get<uint64_t>() == asked_) {
          for (int n : state["called"].get<std::vector<int>>())
            if (!s.carried.contains(n)) s.carried[n] = {s.frames, ms};
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (s.failure.empty()) s.failure = "/state never reached seq " + std::to_string(asked_);
  }

  uint64_t asked_ = 0;
  std::array<std::optional<Glyphs>, 101> glyphs_;
};

// Beside the show as TAHLOS_WEB puts it (the feed before the model), with
// the hall between them.
void ServeAndWatch(HostBase& host, const Settings&) {
  std::string why;
  auto server = std::make_shared<WebServer>(WebConfig{"127.0.0.1", 0, 10, MakeTempDir() + "/none"}, why);
  if (!server->Listening()) {
    Watched().failure = "cannot listen: " + why;
    return;
  }
  Watched().port = server->Port();
  auto feed = std::make_unique<ShownStates>([server](uint32_t ms, const ShowState& state) { server->Publish(ms, state); });
  auto model = std::make_unique<StateModel>([&host] { return host.InGraphics(); });
  ShownStates* to = feed.get();
  model->Listen([to](uint32_t ms, const ShowState& state) {
    to->Changed(ms, state);
    ++Watched().published;
  });
  host.AddWatcher(std::move(feed));
  host.AddWatcher(std::make_unique<Hall>());
  host.AddWatcher(std::move(model));
}

struct Show {
  int tickets;
  uint64_t seed;
};

class NoSpoiler : public ::testing::TestWithParam<Show> {};

TEST_P(NoSpoiler, EachBallReachesThePagesOnlyOnceTheScreenShowsIt) {
  Watched() = {};
  const int status = PlayWholeShowBeside(GetParam().tickets, GetParam().seed, MakeTempDir(), ServeAndWatch);
  const Seen& s = Watched();
  ASSERT_EQ(s.failure, "");
  ASSERT_EQ(status, 0);
  ASSERT_GE(s.carried.size(), 20u) << "a show draws balls until its full card";
  for (const auto& [n, carried] : s.carried) {
    SCOPED_TRACE("ball " + std::to_string(n));
    const auto shown = s.shown.find(n);
    ASSERT_NE(shown, s.shown.end()) << "carried by /state, never shown on a frame";
    EXPECT_GE(carried.frame, shown->second.frame) << "a page would show it before the hall sees it";
    EXPECT_LE(carried.ms - shown->second.ms, 200u) << "shown at " << shown->second.ms << " ms";
  }
  EXPECT_EQ(s.shown.size(), s.carried.size()) << "every ball the screen showed reaches the pages";
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoSpoiler, ::testing::Values(Show{4, 7}, Show{20, 11}));

}  // namespace
}  // namespace tahlos::test
