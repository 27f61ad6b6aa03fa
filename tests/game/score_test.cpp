/*
 * Checks how amounts of money are drawn on the score board, by reading pixels back from the
 * in-memory screen. The fixture starts each board test with a cleared screen, reset globals and
 * twenty tickets. A test then sets Score, calls the drawing routines and either compares the whole
 * screen with a reference picture or probes single pixels. DigitX and DigitY hold the expected
 * layout, and both the reference digits and the ink probe are placed from them.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "screen/score.h"

namespace tahlos {
namespace {

// Copies the pixels, so a board kept in a variable survives the Gr().Reset() that precedes drawing
// the reference.
std::vector<uint8_t> Screen() { return {Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH}; }

class MoneyBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    Gr().Reset();
    ResetGlobals();
    // Twenty tickets put both columns of ten in play. It is set after ResetGlobals so that the
    // reset cannot undo it.
    PocetLosu = 20;
  }
};

// Where the k-th digit from the right of ticket t's amount begins.
int DigitX(int t, int k) {
  // Tickets 11 to 20 sit in a second column 106 pixels to the right.
  const int dx = t > 10 ? 106 : 0;
  // Boxes are 10 pixels apart, with 3 more after each group of three from the right. For ticket 1,
  // digit 4 starts at 309 - 30 - 3 = 276 and digit 8 at 309 - 70 - 6 = 233.
  const int gap = k <= 3 ? 0 : k <= 6 ? 1 : 2;
  return 309 + dx - 10 * (k - 1) - 3 * gap;
}
int DigitY(int t) { return 16 * (t > 10 ? t - 10 : t) - 7; }

struct AmountCase {
  int ticket;
  int32_t amount;
  std::string shown;  // the characters in the boxes, left to right
  friend std::ostream& operator<<(std::ostream& o, const AmountCase& k) { return o << "ticket " << k.ticket << ": " << k.amount; }
};

class Amounts : public MoneyBoard, public ::testing::WithParamInterface<AmountCase> {};

// No strip is drawn here, so the board holds digits alone and must equal the same characters
// written one by one at their expected places.
TEST_P(Amounts, DigitsGoIntoTheirBoxesFromTheRight) {
  const AmountCase& k = GetParam();
  Score[k.ticket] = k.amount;
  ZvysScore(static_cast<uint8_t>(k.ticket));
  const std::vector<uint8_t> board = Screen();

  Gr().Reset();
  SetTextStyle(SmallFont, HorizDir, 0);
  SetTextJustify(LeftText, CenterText);
  SetColor(White);
  const int n = static_cast<int>(k.shown.size());
  for (int i = 0; i < n; ++i) {
    OutTextXY(DigitX(k.ticket, n - i), DigitY(k.ticket), std::string(1, k.shown[i]));
  }
  EXPECT_EQ(board, Screen());
}

// Only eight boxes exist, so longer amounts lose characters on the left: 987654321 shows 87654321,
// and the smallest 32-bit value loses its minus sign and leading 21.
INSTANTIATE_TEST_SUITE_P(
    Tabulka, Amounts,
    ::testing::Values(AmountCase{1, 0, "0"}, AmountCase{4, 250000, "250000"},
                      AmountCase{10, 1000000, "1000000"}, AmountCase{2, 12345678, "12345678"},
                      AmountCase{7, 987654321, "87654321"}, AmountCase{3, -50000, "-50000"},
                      AmountCase{5, -2147483647 - 1, "47483648"}, AmountCase{13, 250000, "250000"},
                      AmountCase{20, 7, "7"}));

// Which of the eight boxes of ticket t hold white ink, from the left.
std::string InkedBoxes(int t) {
  std::string s;
  for (int k = 8; k >= 1; --k) {
    const int left = DigitX(t, k) - 3;
    const int top = DigitY(t) - 4;
    bool ink = false;
    // Looks strictly inside the box, 9 by 9 pixels, so its border is left out.
    for (int y = top + 1; y < top + 10; ++y) {
      for (int x = left + 1; x < left + 10; ++x) ink = ink || Gr().At(x, y) == White;
    }
    s += ink ? '#' : '.';
  }
  return s;
}

TEST_F(MoneyBoard, AmountsFillTheRightmostBoxes) {
  InitScore();
  const struct {
    int t;
    int32_t amount;
    const char* boxes;
  } cases[] = {{1, 0, ".......#"}, {2, 250000, "..######"}, {3, 1000000, ".#######"},
               {4, 123456789, "########"}, {12, -5, "......##"}};
  for (const auto& k : cases) {
    Score[k.t] = k.amount;
    ZvysScore(static_cast<uint8_t>(k.t));
    EXPECT_EQ(InkedBoxes(k.t), k.boxes) << k.amount;
  }
}

// The erase comes while Score still holds the amount on screen. Only then is the new amount stored
// and drawn, and the result must match a drawing on a clean screen.
TEST_F(MoneyBoard, EraseChangeShowLeavesOnlyTheNewAmount) {
  Score[6] = 250000;
  ZvysScore(6);
  SmazScore(6);
  EXPECT_EQ(Screen(), std::vector<uint8_t>(kScreenW * kScreenH, 0));

  ZvysScore(6);
  SmazScore(6);
  Score[6] = 1000000;
  ZvysScore(6);
  const std::vector<uint8_t> changed = Screen();
  Gr().Reset();
  ZvysScore(6);
  EXPECT_EQ(changed, Screen());
}

TEST_F(MoneyBoard, BoardShowsOneStripPerTicketInPlay) {
  const struct {
    int tickets;
    int col1_rows, col2_rows;
  } cases[] = {{1, 1, 0}, {10, 10, 0}, {11, 10, 1}, {20, 10, 10}};
  for (const auto& k : cases) {
    Gr().Reset();
    PocetLosu = static_cast<int16_t>(k.tickets);
    InitScore();
    for (int r = 1; r <= 10; ++r) {
      // The top edge of row r, for example 5 for row 1 and 21 for row 2. The x values 230 and 336
      // are the left edges of the two columns.
      const int y = 16 * r - 11;
      EXPECT_EQ(Gr().At(230, y) == Brown, r <= k.col1_rows) << k.tickets << " row " << r;
      EXPECT_EQ(Gr().At(336, y) == Brown, r <= k.col2_rows) << k.tickets << " row " << r;
      // The strip's far corner, the dash between groups.
      EXPECT_EQ(Gr().At(316, y + 10) == Brown, r <= k.col1_rows);
      EXPECT_EQ(Gr().At(251, y + 5) == Brown, r <= k.col1_rows);
      EXPECT_EQ(Gr().At(251, y + 4), Black);
    }
  }
}

TEST_F(MoneyBoard, StripHasEightBoxesInGroupsOfTwoThreeThree) {
  SetColor(Brown);
  MoneyChart(230, 5);
  // Vertical edges along the strip's middle height (the dashes lie on it too, so look above).
  std::vector<int> edges;
  for (int x = 225; x <= 325; ++x) {
    if (Gr().At(x, 7) == Brown) edges.push_back(x);
  }
  // Neighbouring boxes in a group share an edge. The jumps 250 to 253 and 283 to 286 are the gaps
  // between groups, bridged by the dashes checked next.
  EXPECT_EQ(edges, (std::vector<int>{230, 240, 250, 253, 263, 273, 283, 286, 296, 306, 316}));
  for (int x : {250, 251, 252, 253, 283, 284, 285, 286}) EXPECT_EQ(Gr().At(x, 10), Brown) << x;
  EXPECT_EQ(Gr().At(251, 5), Black);
}

TEST(MinTest, SmallerOfTwo) {
  EXPECT_EQ(Min(3, 10), 3);
  EXPECT_EQ(Min(12, 10), 10);
  EXPECT_EQ(Min(-1, 0), -1);
  EXPECT_EQ(Min(5, 5), 5);
}

}  // namespace
}  // namespace tahlos
