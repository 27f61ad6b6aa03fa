/*
 * Checks the printed form of the tickets by filling Losy, printing to a temporary file in place of
 * the printer and reading that file back. One test fixes the exact bytes of a single ticket, the
 * other the order and number of lines for twenty. PocetLosu and Losy must be set before printing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "entry/tisk.h"
#include "entry/vytvor_losy.h"
#include "platform/io/printer.h"
#include "platform/host/random.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// Splits at CR LF and drops the separators. Text after the last one is not returned but fails the
// check below.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

std::string Printed() {
  const std::string path = test::MakeTempDir() + "/lpt1";
  test::ScopedEnv lpt("TAHLOS_LPT1", path);
  PrintLosy();
  // The printout has to be closed before the file is read back, and while the variable naming it
  // is still set.
  LstClose();
  return test::ReadWholeFile(path);
}

TEST(Printout, ATicketIsFiveRowLinesAndAnEmptyLine) {
  ResetGlobals();
  PocetLosu = 1;
  const uint8_t rows[5][5] = {{3, 25, 41, 62, 88}, {4, 26, 42, 63, 89}, {10, 30, 50, 70, 90},
                              {11, 31, 51, 71, 99}, {20, 40, 60, 80, 100}};
  // The table is written as printed, row by row, while Losy takes the column before the row, so
  // the indexes swap.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) Losy[1][c][r] = rows[r - 1][c - 1];
  EXPECT_EQ(Printed(),
            "3,25,41,62,88,\r\n4,26,42,63,89,\r\n10,30,50,70,90,\r\n11,31,51,71,99,\r\n20,40,60,80,100,\r\n\r\n");
}

TEST(Printout, TwentyTicketsAreOneHundredAndTwentyLinesInTicketOrder) {
  ResetGlobals();
  PocetLosu = 20;
  RandSeed(99);
  // A deal of 20 can fail; calling again goes on in the random sequence.
  while (!RozdejLosy()) {
  }
  const std::vector<std::string> lines = CrLfLines(Printed());
  ASSERT_EQ(lines.size(), 120u);
  for (int t = 1; t <= 20; ++t) {
    for (int r = 1; r <= 5; ++r) {
      std::string row;
      for (int c = 1; c <= 5; ++c) row += std::to_string(Losy[t][c][r]) + ",";
      // Each ticket takes six lines: ticket 2 has its rows at indexes 6 to 10 and its empty line
      // at 11.
      EXPECT_EQ(lines[static_cast<size_t>(6 * (t - 1) + r - 1)], row) << "ticket " << t << " row " << r;
    }
    EXPECT_EQ(lines[static_cast<size_t>(6 * t - 1)], "") << "after ticket " << t;
  }
}

}  // namespace
}  // namespace tahlos
