// A show quit (Ctrl+Q, `a`) at the stop that ends a dice award or a wheel of
// fortune inside a draw: the journal holds that draw as the audience saw it
// there (the wheel's winner and money), and the show taken up from it goes on
// with the rest of the draw and the next draws as the show never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "show_run.h"

namespace tahlos::test {
namespace {

// A stop inside a draw, found in the uninterrupted show's cue log.
struct RoundStop {
  Zastavka kind;
  int draw;        // the draw it ends a round of
  size_t last;     // the index of the round's last cue before the stop
  int wheel_winner = 0;  // the wheel's ticket (a wheel's stop)
  bool full_card = false;  // the absolute winner follows (a wheel's stop)
};

int DrawsUpTo(const std::vector<Cue>& cues, size_t i) {
  int draws = 0;
  for (size_t k = 0; k <= i && k < cues.size(); ++k) draws += IsLetterCue(cues[k].path) ? 1 : 0;
  return draws;
}

// The dice awards; each one's stop follows its last applause.
std::vector<RoundStop> DiceStops(const std::vector<Cue>& cues) {
  std::vector<RoundStop> stops;
  for (size_t i = FindCue(cues, 0, "\\sndKOSTKA.WAV"); i < cues.size(); i = FindCue(cues, i + 1, "\\sndKOSTKA.WAV")) {
    const size_t last = DiceAwardEnd(cues, i);
    EXPECT_TRUE(cues[last].path.ends_with("\\sndpotlesk.wav")) << "a dice award ends with its applause";
    stops.push_back({Zastavka::PoKostce, DrawsUpTo(cues, i), last});
  }
  return stops;
}

// A wheel: its chime, "plays" and the ticket's number; its stop is the last
// thing of its draw, before the next ball (or the absolute winner).
std::vector<RoundStop> WheelStops(const std::vector<Cue>& cues) {
  std::vector<RoundStop> stops;
  for (size_t i = FindCue(cues, 0, "\\sndkolostes.WAV"); i < cues.size(); i = FindCue(cues, i + 1, "\\sndkolostes.WAV")) {
    size_t next = i + 1;
    while (next < cues.size() && !IsLetterCue(cues[next].path) && !cues[next].path.ends_with("\\sndAbsolut.wav"))
      ++next;
    const std::string& number = cues[i + 2].path;  // "...\sndN.WAV"
    const size_t from = number.rfind("snd") + 3;
    const bool full_card = next < cues.size() && cues[next].path.ends_with("\\sndAbsolut.wav");
    stops.push_back({Zastavka::PoKole, DrawsUpTo(cues, i), next - 1, std::stoi(number.substr(from)), full_card});
  }
  return stops;
}

// The stops worth a quit, in the show's order: every dice award and wheel.
std::vector<RoundStop> RoundStopsOf(const std::vector<Cue>& cues) {
  std::vector<RoundStop> stops = DiceStops(cues);
  const std::vector<RoundStop> wheels = WheelStops(cues);
  stops.insert(stops.end(), wheels.begin(), wheels.end());
  std::sort(stops.begin(), stops.end(), [](const RoundStop& a, const RoundStop& b) { return a.last < b.last; });
  return stops;
}

// Which of the stops a test quits at: the first of each kind, a die's in a
// draw whose wheel is still to come, a wheel's in the full card's draw.
enum class Pick { Dice, Wheel, DiceBeforeWheel, WheelOfTheFullCard };

bool Fits(Pick pick, const RoundStop& s) {
  switch (pick) {
    case Pick::Dice:
      return s.kind == Zastavka::PoKostce;
    case Pick::Wheel:
      return s.kind == Zastavka::PoKole;
    case Pick::DiceBeforeWheel:
      return s.kind == Zastavka::PoKostce && s.draw % 5 == 0 && s.draw % 20 != 0;
    case Pick::WheelOfTheFullCard:
      return s.kind == Zastavka::PoKole && s.full_card;
  }
  return false;
}

// What a taken-up show's screen may show otherwise than the audience saw:
// the STOP sign, and at a wheel's stop the wheel's window (the main screen
// stands there again, the wheel's money on the board).
bool MayDiffer(Zastavka kind, int x, int y) {
  const bool wheel_window = x >= 276 && x <= 564 && y >= 176 && y <= 474;
  return UnderStopSign(x, y) || (kind == Zastavka::PoKole && wheel_window);
}

// The cues the taken-up show names first: the whole show's after the stop,
// through the next bonus round's first cue (that round seeds the generator
// from the clock, and the automatic operator's own timing starts anew).
std::vector<std::string> Expected(const std::vector<Cue>& all, size_t last) {
  size_t to = last + 1;
  while (to < all.size() && !IsBonusCue(all[to].path)) ++to;
  return Paths(all, last + 1, to + 1);
}

std::string StopName(const RoundStop& s) {
  return std::string(s.kind == Zastavka::PoKostce ? "the dice's stop" : "the wheel's stop") + " of draw " +
         std::to_string(s.draw);
}

struct Case {
  uint64_t seed;
  int tickets;
  std::vector<Pick> picks;  // the stops this show has
};

class RoundStops : public testing::TestWithParam<Case> {};

// The show stopped by Ctrl+Q and `a` at the stop: its folder, or "" when the
// automatic operator's click, held as the stop began, ended it at once (no
// one saw it stand, and the keys came too late).
std::string QuitAt(const RoundStop& stop, uint32_t at, const Case& c, const std::string& tickets) {
  const std::string run_dir = MakeTempDir();
  WriteWholeFile(run_dir + "/t.bin", tickets);
  WriteWholeFile(run_dir + "/quit.txt",
                 "at " + std::to_string(at) + " key ctrl+q\nat " + std::to_string(at) + " key a\n");
  ShowRun quit = Show(run_dir, c.tickets, c.seed);
  quit.env = {{"TAHLOS_INPUT", run_dir + "/quit.txt"}};
  const RunResult q = RunShow(quit);
  EXPECT_EQ(q.status, 0) << q.err;
  return ReadCues(run_dir + "/cues.txt").size() == stop.last + 1 ? run_dir : "";
}

TEST_P(RoundStops, AQuitThereIsTakenUpWhereTheAudienceWas) {
  const Case c = GetParam();
  const std::string dir = NewShowDir(c.tickets);
  ASSERT_EQ(RunShow(Show(dir, c.tickets, c.seed)).status, 0);
  const std::vector<Cue> all = ReadCues(dir + "/cues.txt");
  const std::string tickets = ReadWholeFile(dir + "/t.bin");
  const std::vector<RoundStop> stops = RoundStopsOf(all);

  for (Pick pick : c.picks) {
    // The operator quits as the stop begins, before anyone goes on.
    std::string run_dir;
    const RoundStop* stop = nullptr;
    uint32_t at = 0;
    for (const RoundStop& s : stops) {
      if (!Fits(pick, s)) continue;
      at = all[s.last].ms + 1;
      run_dir = QuitAt(s, at, c, tickets);
      stop = &s;
      if (!run_dir.empty()) break;
    }
    ASSERT_NE(stop, nullptr) << "the show has no such stop";
    SCOPED_TRACE("quit at " + StopName(*stop));
    ASSERT_FALSE(run_dir.empty()) << "no stop of this kind took the quit";

    const std::optional<journal::Record> z = ReadJournal(JournalPath(run_dir));
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->Draws(), stop->draw) << "the journal holds the draw whose stop the audience saw";
    EXPECT_EQ(z->zastavka, stop->kind);
    if (stop->kind == Zastavka::PoKole) {
      EXPECT_EQ(z->game.HracKola, stop->wheel_winner);
    }
    const std::string journal = ReadWholeFile(JournalPath(run_dir));

    // The uninterrupted show's screen at that stop.
    ShowRun reference = Show(MakeTempDir(), c.tickets, c.seed);
    WriteWholeFile(reference.dir + "/t.bin", tickets);
    reference.timeout_ms = at;
    ASSERT_EQ(RunShow(reference).status, 3);

    // Taken up with nobody at the controls: the stop, and what it showed.
    ShowRun paused = Show(run_dir, c.tickets, c.seed);
    paused.resume = "yes";
    paused.auto_operator = false;
    paused.timeout_ms = 30000;
    const RunResult p = RunShow(paused);
    ASSERT_EQ(p.status, 3) << p.err;
    EXPECT_TRUE(ReadCues(run_dir + "/cues.txt").empty()) << "nothing goes on while stopped";
    const Zastavka kind = stop->kind;
    EXPECT_EQ(PixelsDiffer(reference.dir + "/shots/exit.png", run_dir + "/shots/exit.png",
                           [kind](int x, int y) { return MayDiffer(kind, x, y); }),
              "");
    EXPECT_EQ(ReadWholeFile(JournalPath(run_dir)), journal);

    // Taken up with the operator: the rest of the draw and the next ones.
    ShowRun resumed = Show(run_dir, c.tickets, c.seed);
    resumed.resume = "yes";
    const RunResult r = RunShow(resumed);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Cue> cues = ReadCues(run_dir + "/cues.txt");
    const std::vector<std::string> expected = Expected(all, stop->last);
    ASSERT_GE(cues.size(), expected.size());
    EXPECT_EQ(Paths(cues, 0, expected.size()), expected);
    ASSERT_FALSE(cues.empty());
    EXPECT_TRUE(cues.back().path.ends_with("\\sndopravdu.WAV"));
  }
}

INSTANTIATE_TEST_SUITE_P(Shows, RoundStops,
                         testing::Values(Case{5, 20, {Pick::Dice, Pick::Wheel}},
                                         Case{7303, 20, {Pick::Dice, Pick::Wheel, Pick::DiceBeforeWheel}},
                                         Case{52002, 20, {Pick::Dice, Pick::Wheel, Pick::DiceBeforeWheel}},
                                         Case{7404, 11, {Pick::Dice, Pick::Wheel, Pick::DiceBeforeWheel}},
                                         Case{5, 4, {Pick::Dice, Pick::Wheel}},
                                         // A ticket in debt after a duel, and the wheel before the absolute winner.
                                         Case{101, 20, {Pick::Wheel, Pick::WheelOfTheFullCard}}),
                         [](const testing::TestParamInfo<Case>& run) {
                           return "seed" + std::to_string(run.param.seed) + "_" + std::to_string(run.param.tickets) +
                                  "tickets";
                         });

}  // namespace
}  // namespace tahlos::test
