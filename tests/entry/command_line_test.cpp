/*
 * Checks how the command line becomes numbers, ticket credits and amounts on the score board. The
 * first tests feed tables of text to NaStr, CeleCislo, KreditLosu and Parametry on their own. The
 * credit tests then build an argv, pass it through Parametry to PocatecniKredity while a
 * HeadlessShow lives, and look at the global Score or at the screen's pixels. They set PocetLosu
 * themselves, since it decides which tickets are in play.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/nastr.h"
#include "base/globals.h"
#include "entry/prikazovy_radek.h"
#include "platform/kernel/graph.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

// INT32_MIN is the edge to keep: its positive counterpart does not fit in an int32_t, so the
// digits cannot be had by simply negating the value.
TEST(NaStr, DecimalWithoutLeadingBlanksOrZeros) {
  struct Case {
    int32_t co;
    const char* text;
  };
  const Case cases[] = {{0, "0"},         {7, "7"},           {10, "10"},
                        {250000, "250000"}, {-3, "-3"},       {INT32_MAX, "2147483647"},
                        {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) EXPECT_EQ(NaStr(c.co), c.text);
}

TEST(CommandLine, TheWholeParameterMustBeAnInteger) {
  struct Case {
    const char* text;
    // An empty optional means that the text is no integer, which keeps "abc" apart from a valid
    // "0".
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"20", 20},   {"1", 1},      {"0", 0},           {"-3", -3},          {"257", 257},
      {"+4", 4},    {"007", 7},    {"abc", {}},        {"", {}},            {"20x", {}},
      {" 5", {}},   {"5 ", {}},    {"-", {}},          {"2147483647", INT32_MAX},
      {"2147483648", {}},          {"-2147483648", INT32_MIN},             {"99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CeleCislo(c.text), c.value) << '"' << c.text << '"';
}

// "=123" yields 12 because only two characters after the sign are read, but both must form a
// number, so "=3x" yields nothing.
TEST(CommandLine, ACreditNamesItsTicketWithItsSecondAndThirdCharacters) {
  struct Case {
    const char* param;
    std::optional<int32_t> ticket;
  };
  const Case cases[] = {
      {"=3", 3}, {"=03", 3}, {"=12", 12}, {"=123", 12},  // a fourth character is never read
      {"=3x", {}}, {"=", {}}, {"=x", {}},  {"3", {}},   {"init", {}}, {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KreditLosu(c.param), c.ticket) << '"' << c.param << '"';
}

// The count leaves out the program's name: an argc of 3 gives 2 parameters. Index 0 reads as empty
// too, not as "tahlos".
TEST(CommandLine, ParametersPastTheEndAreEmpty) {
  const char* argv[] = {"tahlos", "4", "t.bin"};
  const Parametry p(3, argv);
  EXPECT_EQ(p.Pocet(), 2);
  EXPECT_EQ(p[1], "4");
  EXPECT_EQ(p[2], "t.bin");
  EXPECT_EQ(p[3], "");
  EXPECT_EQ(p[0], "");
}

TEST(StartingCredits, EachCreditAddsToItsTicketInPlayOnly) {
  struct Case {
    int16_t tickets;
    std::vector<const char*> options;  // parameters 3 onwards
    std::vector<std::pair<int, int32_t>> scores;
  };
  // The options begin at parameter 3, so five of them reach parameter 7. Only parameters 3 to 6
  // count, which makes 4 x 250000 = 1000000 in the fifth case.
  const Case cases[] = {
      {5, {"=3"}, {{3, 250000}}},
      {5, {"=03"}, {{3, 250000}}},
      {5, {"=3", "=3"}, {{3, 500000}}},
      {5, {"print", "=1", "works", "=5"}, {{1, 250000}, {5, 250000}}},
      {5, {"=3", "=3", "=3", "=3", "=3"}, {{3, 1000000}}},  // the seventh is never read
      {5, {"=6", "=0", "=-1", "=3x", "=", "=99"}, {}},       // no ticket in play, or no number
      {20, {"=123", "=20"}, {{12, 250000}, {20, 250000}}},
      {20, {"init=3", "3"}, {}},
  };
  for (const Case& c : cases) {
    HeadlessShow show;
    PocetLosu = c.tickets;
    // The "5" stays even in the cases with 20 tickets; the tickets in play come from PocetLosu,
    // set above.
    std::vector<const char*> argv = {"tahlos", "5", "t.bin"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    PocatecniKredity(Parametry(static_cast<int>(argv.size()), argv.data()));
    // The whole array is compared, so a credit given to a wrong ticket fails as well. This needs
    // Score to be all zeros before each case's credits.
    std::array<int32_t, PocetLosuMax + 1> expected{};
    for (auto [ticket, money] : c.scores) expected[static_cast<size_t>(ticket)] = money;
    std::string given;
    for (const char* o : c.options) given += std::string(o) + " ";
    EXPECT_EQ(Score, expected) << given << "with " << c.tickets << " tickets";
  }
}

// The board shows what a ticket holds after all its credits, and nothing of
// an amount shown before: the same pixels as one credit of the whole sum.
TEST(StartingCredits, TheBoardShowsOnlyTheLastAmount) {
  struct Case {
    std::vector<const char*> options;  // parameters 3 onwards
    int ticket;
    int32_t money;
  };
  const Case cases[] = {
      {{"=3"}, 3, 250000},
      {{"=3", "=3"}, 3, 500000},
      {{"=12", "=12", "=12", "=12"}, 12, 1000000},
  };
  // Copies the pixels out, so that the picture of the first show can still be compared after that
  // show has ended.
  auto screen = [] { return std::vector<uint8_t>(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH); };
  for (const Case& c : cases) {
    std::vector<uint8_t> expected;
    {
      // The reference picture: the final sum is put straight into Score and drawn once. The inner
      // block ends this show before the one under test begins.
      HeadlessShow show;
      PocetLosu = 20;
      InitScore();
      Score[static_cast<size_t>(c.ticket)] = c.money;
      ZvysScore(static_cast<uint8_t>(c.ticket));
      expected = screen();
    }
    HeadlessShow show;
    PocetLosu = 20;
    InitScore();
    std::vector<const char*> argv = {"tahlos", "20", "t.bin"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    PocatecniKredity(Parametry(static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(Score[static_cast<size_t>(c.ticket)], c.money);
    // A plain truth check keeps a failure from printing two whole screens of bytes.
    EXPECT_TRUE(screen() == expected) << c.options.size() << " credits for ticket " << c.ticket;
  }
}

}  // namespace
}  // namespace tahlos
