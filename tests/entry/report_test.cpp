/*
 * Checks how many numbers two tickets share, and the report that lists this for each pair of
 * tickets. The first test writes the global Losy directly and calls ZjistiKvalituLosu; the second
 * runs the program twice in a fresh directory. The "init" run has to come first, since the "check"
 * run and the expected text both work from the t.bin it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "entry/kvalita.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

TEST(Similarity, CountsTheNumbersTwoTicketsShare) {
  ResetGlobals();
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) {
      // In column 1, ticket 1 holds 1..5 and ticket 4 holds 4..8, so they share 4 and 5: two a
      // column, 10 in all. Ticket 2 holds 6..10 and shares 6, 7 and 8 with ticket 4, which makes
      // 15.
      Losy[1][c][r] = static_cast<uint8_t>((c - 1) * 20 + r);       // 1..5 of each letter
      Losy[2][c][r] = static_cast<uint8_t>((c - 1) * 20 + r + 5);   // 6..10: none in common
      Losy[3][c][r] = static_cast<uint8_t>((c - 1) * 20 + 6 - r);   // 1's numbers upside down
      Losy[4][c][r] = static_cast<uint8_t>((c - 1) * 20 + r + 3);   // 4..8
    }
  EXPECT_EQ(ZjistiKvalituLosu(1, 2), 0);
  EXPECT_EQ(ZjistiKvalituLosu(1, 3), 25) << "the order in a column does not matter";
  EXPECT_EQ(ZjistiKvalituLosu(1, 1), 25);
  EXPECT_EQ(ZjistiKvalituLosu(1, 4), 10);
  EXPECT_EQ(ZjistiKvalituLosu(4, 2), 15);
}

// What the report writes for the tickets of file: the pair lines paged by 24
// with a prompt, then the largest count.
std::string ExpectedReport(const std::string& file, int count) {
  // All three arguments count from 1, and a ticket takes 25 bytes, column after column: ticket 2,
  // column 3, row 4 is byte 25 + 10 + 3 = 38.
  auto cell = [&](int t, int c, int r) { return file[static_cast<size_t>(25 * (t - 1) + 5 * (c - 1) + r - 1)]; };
  std::string out;
  int lines = 0, largest = 0;
  for (int x = 1; x <= count; ++x)
    for (int y = x + 1; y <= count; ++y) {
      int shared = 0;
      for (int c = 1; c <= 5; ++c)
        for (int a = 1; a <= 5; ++a)
          for (int b = 1; b <= 5; ++b) shared += cell(x, c, a) == cell(y, c, b);
      largest = std::max(largest, shared);
      out += "L1: " + std::to_string(x) + " L2: " + std::to_string(y) + " shody: " + std::to_string(shared) + "\n";
      if (++lines % 24 == 0) out += "PRESS ANY KEY TO CONTINUE...\n";
    }
  return out + "Maximalni shoda je " + std::to_string(largest) + "\n";
}

TEST(SimilarityReport, PagesItsLinesAndWaitsForKeysFromAPipe) {
  struct Case {
    int tickets;
    std::string keys;
    size_t pair_lines, prompts;
  };
  // n tickets make n(n-1)/2 pairs: 20 give 190 lines and 190 / 24 = 7 prompts, the last 22 lines
  // ending without one. A single ticket has no pair, so only the closing line with 0 remains.
  const Case cases[] = {
      {1, "x", 0, 0},
      {2, "x", 1, 0},
      {20, "abcdefgh", 190, 7},
      {20, "", 190, 7},  // the end of input answers every prompt
      {8, "\x1b[A\x1b[B", 28, 1},
  };
  for (const Case& c : cases) {
    const std::string dir = test::MakeTempDir();
    test::RunOptions o;
    o.cwd = dir;
    test::WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
    o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_INPUT", dir + "/quit.script"}};
    o.args = {std::to_string(c.tickets), "t.bin", "init"};
    ASSERT_EQ(test::RunProgram(test::TahlosBinary(), o).status, 0) << "quits at the start of the show";
    o.args = {std::to_string(c.tickets), "t.bin", "check"};
    o.input = c.keys;
    const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
    const std::string expected = "\n" + ExpectedReport(test::ReadWholeFile(dir + "/t.bin"), c.tickets);
    EXPECT_EQ(r.out, expected) << c.tickets << " tickets";
    size_t pair_lines = 0, prompts = 0;
    // Stepping at past each match makes the next find move on; otherwise it would return the same
    // place forever.
    for (size_t at = 0; (at = r.out.find("L1: ", at)) != std::string::npos; ++at) ++pair_lines;
    for (size_t at = 0; (at = r.out.find("PRESS ANY KEY", at)) != std::string::npos; ++at) ++prompts;
    EXPECT_EQ(pair_lines, c.pair_lines);
    EXPECT_EQ(prompts, c.prompts);
  }
}

}  // namespace
}  // namespace tahlos
