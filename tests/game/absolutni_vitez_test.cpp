/*
 * Runs the announcement of the absolute winner over a table of amounts and checks both what it
 * plays and what it leaves alone. Each case fills the globals PocetLosu and Score under a
 * HeadlessShow, copies the amounts and the screen, and calls AbsolutniVitez. The show's cue log
 * must then equal a list built from the expected winners, and both copies must still match.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "bonus/absolutni_vitez.h"
#include "bonus/bonus.h"
#include "losy.h"
#include "platform/kernel/graph.h"
#include "support/headless.h"

namespace tahlos {
namespace {

struct VitezCase {
  const char* jmeno;
  std::vector<int32_t> score;
  // Ticket numbers counted from 1, in the order they are announced, while score is indexed from 0.
  std::vector<int> winners;
  friend std::ostream& operator<<(std::ostream& o, const VitezCase& k) { return o << k.jmeno; }
};

class Vitez : public ::testing::TestWithParam<VitezCase> {};

TEST_P(Vitez, AnnouncesEveryTicketWithTheHighestAmount) {
  const VitezCase& k = GetParam();
  HeadlessShow show;
  PocetLosu = static_cast<int16_t>(k.score.size());
  for (size_t i = 0; i < k.score.size(); ++i) Score[i + 1] = k.score[i];
  // The entry after the last ticket outbids every case, so a search running one too far would
  // announce it. The condition keeps the write inside the array when all tickets are in play.
  if (PocetLosu < PocetLosuMax) Score[PocetLosu + 1] = 999999999;  // not in play
  const auto board = Score;
  const std::vector<uint8_t> screen(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  AbsolutniVitez();

  std::vector<std::string> expected = test::Cues({"Absolut.wav"});
  for (int w : k.winners) {
    for (const auto& c : test::Cues({"LOSCISLO.WAV"})) expected.push_back(c);
    expected.push_back(test::Cue(std::to_string(w) + ".WAV"));
    expected.push_back(test::Cue("potlesk.wav"));
  }
  EXPECT_EQ(show.cues(), expected);
  EXPECT_EQ(Score, board);
  EXPECT_EQ(std::vector<uint8_t>(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH), screen);
}

// Ties are all announced in ticket order, and an amount below zero never wins: with only debts,
// Absolut.wav plays alone.
INSTANTIATE_TEST_SUITE_P(
    Tabulka, Vitez,
    ::testing::Values(VitezCase{"single", {100, 700000, 2}, {2}},
                      VitezCase{"tie", {5, 900000, 3, 900000}, {2, 4}},
                      VitezCase{"all_zero", {0, 0, 0}, {1, 2, 3}},
                      VitezCase{"zero_beats_debt", {0, -50000, 0}, {1, 3}},
                      VitezCase{"all_negative", {-1, -50000}, {}},
                      VitezCase{"twenty", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {20}}),
    [](const auto& tc) { return std::string(tc.param.jmeno); });

}  // namespace
}  // namespace tahlos
