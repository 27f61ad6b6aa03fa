/*
 * Checks the tests that recognise winning figures on a five by five ticket, the count of marked
 * cells, and the reading of the inner block as a die face. Obrazek turns a text picture into a
 * ticket, five groups for the rows from the top, with X for a marked cell. The parameterised
 * suites feed a table of such pictures to the functions, and the plain tests cover row and column
 * numbering and the limit at which a cell counts as marked.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "figures/vzory.h"
#include "losy.h"

namespace tahlos {
namespace {

using test::Obrazek;

// One picture with the answer expected from each figure test. The name also becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct VzorCase {
  const char* jmeno;
  std::string_view obraz;
  bool linie1, rohy, linie2, sloupec, cen_kriz, dia_kriz, bingo, mozaika;
  friend std::ostream& operator<<(std::ostream& o, const VzorCase& k) { return o << k.jmeno; }
};

class Vzory : public ::testing::TestWithParam<VzorCase> {};

// All eight tests run on every picture, so a figure that answers to a foreign pattern fails too.
// Extra marks do no harm: the centred cross is also a full row and a full column. The two-line
// figure needs rows 1 and 5, since full rows 2 and 4 give only a single line. A diagonal alone is
// nothing.
TEST_P(Vzory, EachFigureSeesOnlyItsPattern) {
  const VzorCase& k = GetParam();
  const TLos los = Obrazek(k.obraz);
  EXPECT_EQ(VzorLinie1(los), k.linie1);
  EXPECT_EQ(VzorRohy(los), k.rohy);
  EXPECT_EQ(VzorLinie2(los), k.linie2);
  EXPECT_EQ(VzorSloupec(los), k.sloupec);
  EXPECT_EQ(VzorCenKriz(los), k.cen_kriz);
  EXPECT_EQ(VzorDiaKriz(los), k.dia_kriz);
  EXPECT_EQ(VzorBingo(los), k.bingo);
  EXPECT_EQ(VzorMozaika(los), k.mozaika);
}

// Columns of the booleans: line, corners, two lines, column, centred cross,
// diagonal cross, full card, mosaic.
INSTANTIATE_TEST_SUITE_P(
    Obrazky, Vzory,
    ::testing::Values(
        VzorCase{"empty", "..... ..... ..... ..... .....", 0, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"row2", "..... XXXXX ..... ..... .....", 1, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"row2_short", "..... XXXX. ..... ..... .....", 0, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"columnI", ".X... .X... .X... .X... .X...", 0, 0, 0, 1, 0, 0, 0, 0},
        VzorCase{"diagonal", "X.... .X... ..X.. ...X. ....X", 0, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"rows1and5", "XXXXX ..... ..... ..... XXXXX", 1, 1, 1, 0, 0, 0, 0, 0},
        VzorCase{"rows2and4", "..... XXXXX ..... XXXXX .....", 1, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"corners", "X...X ..... ..... ..... X...X", 0, 1, 0, 0, 0, 0, 0, 0},
        VzorCase{"three_corners", "X...X ..... ..... ..... X....", 0, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"centred_cross", "..X.. ..X.. XXXXX ..X.. ..X..", 1, 0, 0, 1, 1, 0, 0, 0},
        VzorCase{"cross_without_3_5", "..X.. ..X.. XXXXX ..X.. .....", 1, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"diagonal_cross", "X...X .X.X. ..X.. .X.X. X...X", 0, 1, 0, 0, 0, 1, 0, 0},
        VzorCase{"diagonal_cross_without_centre", "X...X .X.X. ..... .X.X. X...X", 0, 1, 0, 0, 0, 0, 0, 0},
        VzorCase{"mosaic", ".X.X. X.X.X .X.X. X.X.X .X.X.", 0, 0, 0, 0, 0, 0, 0, 1},
        VzorCase{"mosaic_short", ".X.X. X.X.X .X.X. X.X.X .X...", 0, 0, 0, 0, 0, 0, 0, 0},
        VzorCase{"all_but_corners_and_centre", ".XXX. XXXXX XX.XX XXXXX .XXX.", 1, 0, 0, 1, 0, 0, 0, 1},
        VzorCase{"full", "XXXXX XXXXX XXXXX XXXXX XXXXX", 1, 1, 1, 1, 1, 1, 1, 1},
        VzorCase{"full_but_one", "XXXXX XXXXX XXXXX XXXXX XXXX.", 1, 0, 0, 1, 1, 0, 0, 1}),
    [](const auto& tc) { return std::string(tc.param.jmeno); });

// Rows and columns count from 1. The stray mark in row 5 of the first picture must not make that
// row full, and a full column 4 must not be taken for a row or for another column.
TEST(Vzory, RowAndColumnTestsAddressTheirOwnCells) {
  const TLos los = Obrazek("..... ..... ..... XXXXX ...X.");
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(PlnaRada(los, r), r == 4) << r;
  const TLos sl = Obrazek("...X. ...X. ...X. ...X. ...X.");
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(PlnySloupec(sl, c), c == 4) << c;
}

// A marked cell holds its number plus Pricti. The comparison is strict: Pricti itself is not
// marked, and the lowest marked value tested is 1 + Pricti.
TEST(Vzory, MarkedMeansAboveTheOffset) {
  EXPECT_FALSE(Oznaceno(100));
  EXPECT_FALSE(Oznaceno(Pricti));
  EXPECT_TRUE(Oznaceno(1 + Pricti));
  EXPECT_TRUE(Oznaceno(100 + Pricti));
}

TEST(Vzory, CountsMarkedCells) {
  EXPECT_EQ(ZaplnenaPole(Obrazek(test::Prazdny)), 0);
  EXPECT_EQ(ZaplnenaPole(Obrazek("X...X ..... ..X.. ..... X...X")), 5);
  EXPECT_EQ(ZaplnenaPole(Obrazek("XXXXX XXXXX XXXXX XXXXX XXXX.")), 24);
  EXPECT_EQ(ZaplnenaPole(Obrazek(test::Plny)), 25);
}

// A picture and the face it should give, where 0 means that the block shows no face.
struct StenaCase {
  const char* jmeno;
  std::string_view obraz;
  int stena;
  friend std::ostream& operator<<(std::ostream& o, const StenaCase& k) { return o << k.jmeno; }
};

class Kostka : public ::testing::TestWithParam<StenaCase> {};

// Only rows 2 to 4 and columns 2 to 4 count, so marks on the outer ring change nothing.
TEST_P(Kostka, ReadsTheInnerBlockAsADieFace) {
  EXPECT_EQ(StenaKostky(Obrazek(GetParam().obraz)), GetParam().stena);
}

// The block must match a face exactly: a centre with one corner gives 0, not 1. Two and three are
// accepted along either diagonal, but six only as two upright columns, so the lying six gives 0.
INSTANTIATE_TEST_SUITE_P(
    Steny, Kostka,
    ::testing::Values(
        StenaCase{"nothing", "..... ..... ..... ..... .....", 0},
        StenaCase{"one", "..... ..... ..X.. ..... .....", 1},
        StenaCase{"one_with_outer_cells", "XXXXX X...X X.X.X X...X XXXXX", 1},
        StenaCase{"centre_and_corner", "..... .X... ..X.. ..... .....", 0},
        StenaCase{"two_falling", "..... .X... ..... ...X. .....", 2},
        StenaCase{"two_rising", "..... ...X. ..... .X... .....", 2},
        StenaCase{"two_in_a_row", "..... .X.X. ..... ..... .....", 0},
        StenaCase{"three_falling", "..... .X... ..X.. ...X. .....", 3},
        StenaCase{"three_rising", "..... ...X. ..X.. .X... .....", 3},
        StenaCase{"three_without_centre", "..... .X.X. ..... ...X. .....", 0},
        StenaCase{"four", "..... .X.X. ..... .X.X. .....", 4},
        StenaCase{"four_without_a_corner", "..... .X.X. ..X.. ...X. .....", 0},
        StenaCase{"five", "..... .X.X. ..X.. .X.X. .....", 5},
        StenaCase{"six_upright", "..... .X.X. .X.X. .X.X. .....", 6},
        StenaCase{"six_lying", "..... .XXX. ..... .XXX. .....", 0},
        StenaCase{"seven", "..... .XXX. ..X.. .XXX. .....", 0},
        StenaCase{"nine", "..... .XXX. .XXX. .XXX. .....", 0}),
    [](const auto& tc) { return std::string(tc.param.jmeno); });

}  // namespace
}  // namespace tahlos
