// The state model on its own, fed the host's events by hand while the test
// sets the game's variables: what a round is, who plays it and where the
// wheel stopped come from the game; a cue only says when the audience hears it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "facts/show_facts.h"
#include "figures/detektory.h"
#include "state/state_model.h"

namespace tahlos {
namespace {

class Model : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    PocetLosu = 6;
    for (int L = 1; L <= 5; ++L) {
      MaxRand[L] = MaxCislo;
      for (int i = 1; i <= MaxCislo; ++i) Pole[L][i] = static_cast<uint8_t>((L - 1) * MaxCislo + i);
    }
    Cue(facts::kShowJingle);  // the drum is full: the game has begun
  }
  void TearDown() override { ResetGlobals(); }

  // Takes the last ball of letter B out of the drum and names its cue.
  void DrawABall() {
    Probiha = Faze::Tah;
    --MaxRand[1];
    Cue(facts::kTitleTwo);
  }
  void Cue(std::string_view name) { model_.Cued(ms_ += 10, std::string(facts::kCueFolder) + std::string(name)); }
  void Number(int n) { Cue(std::to_string(n) + facts::kNumberSuffix); }
  void MouseAt(int x) { model_.MousePolled(ms_ += 10, {0, x, facts::kBellScreenY}); }
  // The pause a wait begins with: its first poll, then the pause's key test.
  void Pause() {
    model_.MousePolled(ms_ += 10, {0, 0, 0});
    model_.KeyTested(ms_ += 1, false);
  }
  void Key(char c) { model_.KeyRead(ms_ += 10, static_cast<uint8_t>(c)); }
  const ShowState& State() const { return model_.Current(); }

  StateModel model_{[] { return true; }};
  uint32_t ms_ = 0;
};

TEST_F(Model, ARoundIsTheGamesNotItsCuesName) {
  DrawABall();
  Cue(facts::kWheelChime);
  Cue(facts::kDuelJingle);
  Cue(facts::kAbsoluteWinner);
  EXPECT_FALSE(State().wheel || State().duel || State().absolute) << "cues with no round begun";
  EXPECT_EQ(State().mode, Mode::Draw);

  Probiha = Faze::KoloStesti;
  model_.Delaying(ms_ += 10, 200);
  ASSERT_TRUE(State().wheel) << "the wheel is shown from the start of its round, before any cue";
  EXPECT_EQ(State().mode, Mode::Wheel);
  DrawABall();
  EXPECT_FALSE(State().wheel) << "a new ball ends the round";
}

TEST_F(Model, TheWheelTellsTheSectorsItStoppedOn) {
  DrawABall();
  Probiha = Faze::KoloStesti;
  HracKola = 4;
  Cue(facts::kWheelChime);
  Cue(facts::kPlays);
  Number(3);
  EXPECT_EQ(State().wheel->ticket, 0) << "another ticket's number";
  Number(4);
  EXPECT_EQ(State().wheel->ticket, 4);
  EXPECT_EQ(State().wheel->spin, WheelState::Spin::Spinning);

  // Each stop is told by a cue after it (a spin again by the next spin's)
  // with the label of the sector the game says it stopped on.
  const struct {
    uint8_t sector;
    std::vector<std::string> cues;
    std::vector<std::string> results;
  } stops[] = {
      {facts::Bonus, {facts::kBonus, facts::kSpinsOn}, {"BONUS"}},
      {facts::Znovu, {facts::kSpinsOn}, {"BONUS", "ZNOVU"}},
      {facts::Bankrot, {facts::kNeverMind, facts::kSpinsOn}, {"BONUS", "ZNOVU", "BANKROT"}},
      {facts::Penize45, {facts::kPlus, "40.wav", "5.wav", facts::kThousand}, {"BONUS", "ZNOVU", "BANKROT", "45.000"}},
  };
  for (const auto& stop : stops) {
    VysledekKola = stop.sector;
    for (const std::string& cue : stop.cues) Cue(cue);
    EXPECT_EQ(State().wheel->results, stop.results);
  }
  EXPECT_EQ(State().wheel->multiplier, 2);
  EXPECT_TRUE(State().wheel->done);
  EXPECT_NE(State().mode, Mode::Wheel);
}

TEST_F(Model, TheDuelIsPlayedByTheGamesContestantsOnItsBells) {
  DrawABall();
  Probiha = Faze::Zvonkohra;
  PocetZvonku = 4;  // not what one draw would give
  Hrac1 = 2;
  Hrac2 = 5;
  Hraci = true;
  Cue(facts::kDuelJingle);
  ASSERT_TRUE(State().duel);
  EXPECT_EQ(State().duel->bells, 4);
  Cue(facts::kPlays);
  Number(2);
  EXPECT_EQ(State().duel->first, 2);
  EXPECT_EQ(State().duel->second, 2);
  Cue(facts::kAnd);
  Number(5);
  EXPECT_EQ(State().duel->second, 5);
  EXPECT_EQ(State().duel->on_turn, 2);

  MouseAt(facts::BellScreenX(3));
  EXPECT_EQ(State().duel->framed, 3);
  Cue(facts::kWrongBell);
  EXPECT_EQ(State().duel->on_turn, 5) << "the turn passes with the laughter";
  Hraci = false;  // as the show passes it, right after
  MouseAt(facts::BellScreenX(6));
  EXPECT_EQ(State().duel->framed, 3) << "no sixth bell of four";
  MouseAt(facts::BellScreenX(1));
  Cue(facts::kRightBell);
  EXPECT_EQ(State().duel->opened, (std::vector<uint8_t>{3, 1}));
  EXPECT_EQ(State().duel->wrong, 1);
  EXPECT_EQ(State().duel->winner, 5);
  Score[5] += 20000;
  Cue(facts::kApplause);
  EXPECT_EQ(State().duel->prize, 20000);
}

TEST_F(Model, AFigureIsWonAndPaidFromItsAnnouncement) {
  DrawABall();
  OcenovanaFigura = 3;  // two lines
  Cue(facts::kTwoLines);
  EXPECT_TRUE(State().figures[2].won);
  EXPECT_EQ(State().figures[2].draw, 1);
  Score[1] += 400000;
  Cue(facts::kApplause);
  Linie2 = true;  // the award's end
  Score[2] += 50000;  // a die paid later in the draw is not the figure's
  KostkaHozeno[2].set(1);
  Cue(facts::kApplause);
  EXPECT_EQ(State().figures[2].paid, (std::vector<Paid>{{1, 400000}}));
  EXPECT_EQ(State().money[1].dice, (std::vector<DiceFace>{{1, 1}}));
}

TEST_F(Model, TheAbsoluteWinnersAndTheCredits) {
  DrawABall();
  Score[2] = Score[5] = 700000;
  Score[3] = 100000;
  Probiha = Faze::AbsolutniVitez;
  Cue(facts::kAbsoluteWinner);
  for (int t : {2, 3, 5}) {
    Cue(facts::kTicketNumber);
    Number(t);
  }
  ASSERT_TRUE(State().absolute);
  EXPECT_EQ(State().absolute->tickets, (std::vector<uint8_t>{2, 5})) << "only the richest";
  EXPECT_EQ(State().absolute->money, 700000);
  EXPECT_EQ(State().mode, Mode::Absolute);
  Probiha = Faze::KonecneTitulky;
  model_.Delaying(ms_ += 10, 1500);
  EXPECT_EQ(State().mode, Mode::Credits) << "from the credits' start, before their first card";
}

TEST(ModelOutsideTheShow, SaysNothingInTextMode) {
  ResetGlobals();
  PocetLosu = 3;
  bool graphics = false;
  StateModel model([&] { return graphics; });
  std::vector<Mode> said;
  model.Listen([&](uint32_t, const ShowState& s) { said.push_back(s.mode); });
  model.Delaying(10, 500);  // the ticket tools: a printout's wait, a key of the report
  model.KeyRead(20, 'x');
  EXPECT_TRUE(said.empty());
  graphics = true;
  model.Delaying(30, 2000);  // the titles' first wait
  EXPECT_EQ(said, std::vector<Mode>{Mode::Titles});
  ResetGlobals();
}

TEST_F(Model, ATicketShownIsPartOfThePauseWithItsGrid) {
  // Ticket 2 holds 1..25 by columns; the draw marks all but its last number.
  for (int L = 1; L <= 5; ++L)
    for (int r = 1; r <= 5; ++r) {
      const int n = (L - 1) * 5 + r;
      Losy[2][L][r] = static_cast<uint8_t>(n < 25 ? n + Pricti : n);
    }
  DrawABall();
  Pause();
  ASSERT_EQ(State().mode, Mode::Paused);
  EXPECT_EQ(model_.Console().waiting_for_full_card, PocetCekajicichNaBingo());
  EXPECT_EQ(model_.Console().waiting_for_full_card, 1);
  Key('2');
  EXPECT_EQ(State().mode, Mode::Paused);
  EXPECT_EQ(State().ticket_shown, 2);
  ASSERT_TRUE(model_.Console().shown);
  const TicketGrid& g = *model_.Console().shown;
  EXPECT_EQ(g.number[0][0], 1);
  EXPECT_EQ(g.number[4][4], 25);
  EXPECT_TRUE(g.called[3][2]);
  EXPECT_FALSE(g.called[4][4]);
  Key('x');
  EXPECT_EQ(State().mode, Mode::Paused);
  EXPECT_EQ(State().ticket_shown, 0);
  EXPECT_FALSE(model_.Console().shown);
}

TEST_F(Model, TheNextStepIsTheGamesOwn) {
  using Kind = NextStep::Kind;
  // At the pause after each draw: which step comes next.
  const struct {
    int draws;
    bool round_begun;  // this draw's round has begun before the pause
    NextStep next;
  } cases[] = {
      {1, false, {Kind::Draw, 2}},   {4, false, {Kind::Wheel, 5}}, {5, false, {Kind::Wheel, 5}},
      {5, true, {Kind::Draw, 6}},    {19, false, {Kind::Duel, 20}}, {20, false, {Kind::Duel, 20}},
      {20, true, {Kind::Draw, 21}},  {39, false, {Kind::Duel, 40}}, {44, false, {Kind::Wheel, 45}},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    model_ = StateModel([] { return true; });
    Cue(facts::kShowJingle);
    for (int d = 1; d <= c.draws; ++d) {
      Probiha = Faze::Tah;
      --MaxRand[1 + (d - 1) % 5];
      Cue(facts::kTitleTwo);
    }
    if (c.round_begun) {
      Probiha = c.draws % 20 == 0 ? Faze::Zvonkohra : Faze::KoloStesti;
      Cue(facts::kTitleTwo);
    }
    Pause();
    EXPECT_EQ(model_.Console().next, c.next) << "after draw " << c.draws << (c.round_begun ? ", its round begun" : "");
  }
  Bingo = true;
  Pause();
  EXPECT_EQ(model_.Console().next.kind, Kind::Absolute);
}

}  // namespace
}  // namespace tahlos
