/*
 * Loads ticket files through InitLosy and checks what reaches the global Losy, or which message
 * and exit status a bad file gives. The file's path and the number of tickets travel in the
 * globals Soubor and PocetLosu, so both must be set before the call. Tests start from a valid
 * image made by ValidTickets, spoil a byte or cut its length, and pass it to Load, which turns a
 * thrown Halt into a status.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/globals.h"
#include "entry/losy.h"
#include "platform/runtime/halt.h"
#include "support/headless.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// A valid ticket file image: ticket t holds in column c, row r the number
// (c-1)*20 + r + t - 1, for tickets 1..16.
std::string ValidTickets(int count) {
  std::string bytes;
  // The shift wraps after 16 tickets so that row 5 ends at 5 + 15 = 20, the top of the first
  // column's range. Ticket 17 therefore equals ticket 1, and an image of 20 tickets is still
  // valid.
  for (int t = 1; t <= count; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>((c - 1) * 20 + r + (t - 1) % 16);
  return bytes;
}

class TicketsFile : public ::testing::Test {
 protected:
  void SetUp() override { Soubor = test::MakeTempDir() + "/tickets.bin"; }

  // Loads count tickets from bytes; the status and what was written.
  std::pair<int, std::string> Load(int16_t count, const std::string& bytes) {
    // Rewrites the file on each call, so one test can load several images in turn.
    test::WriteWholeFile(Soubor, bytes);
    PocetLosu = count;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = 0;
    try {
      // A normal return leaves status at 0. Halt is caught here so that the captures below are
      // still collected; GoogleTest allows just one open capture per stream, and the next Load
      // starts new ones.
      InitLosy();
    } catch (const Halt& h) {
      status = h.status;
    }
    // The text from stdout comes first and that from stderr second, whatever order they were
    // written in.
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out + testing::internal::GetCapturedStderr()};
  }
  HeadlessShow show_{ShowOptions{.graphics = false}};
};

TEST_F(TicketsFile, TicketsAreReadColumnByColumn) {
  std::string bytes = ValidTickets(2);
  // Byte 38 would otherwise hold 45. 58 breaks the regular pattern, so a mix-up of rows and
  // columns shows, yet it stays within 41..60 and repeats nothing in its column.
  bytes[25 + 5 * 2 + 3] = 58;  // ticket 2, column N, row 4
  auto [status, out] = Load(2, bytes);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
  for (int t = 1; t <= 2; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(Losy[t][c][r], static_cast<uint8_t>(bytes[static_cast<size_t>(25 * (t - 1) + 5 * (c - 1) + r - 1)]));
  EXPECT_EQ(Losy[2][3][4], 58);
}

TEST_F(TicketsFile, ALongerFileLoadsOnlyTheTicketsInPlay) {
  std::string bytes = ValidTickets(3) + std::string(25 * 17, '\xff');  // tickets 4.. would be invalid
  auto [status, out] = Load(3, bytes);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Losy[4][1][1], 0) << "ticket 4 is not read";
}

TEST_F(TicketsFile, AShortFileNamesTheRequestedCount) {
  struct Case {
    int16_t count;
    size_t bytes;
  };
  // A ticket needs 25 bytes, so 74 is one short of three tickets and 499 one short of twenty; 0
  // stands for an empty file.
  const Case cases[] = {{3, 74}, {1, 0}, {20, 0}, {20, 499}};
  for (const Case& c : cases) {
    auto [status, out] = Load(c.count, ValidTickets(20).substr(0, c.bytes));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Pocet losu v souboru je mensi nez pozadovanych " + std::to_string(c.count) +
                       "\n*** program ukoncen ***\n");
  }
  EXPECT_EQ(Load(3, ValidTickets(3)).first, 0) << "exactly 75 bytes load";
}

TEST_F(TicketsFile, AMissingFileIsNamedWithTheReason) {
  PocetLosu = 1;
  // Load would create the file, so this test sets the globals and calls InitLosy itself.
  Soubor += ".missing";
  testing::internal::CaptureStderr();
  int status = 0;
  try {
    InitLosy();
  } catch (const Halt& h) {
    status = h.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open the tickets file \"" + Soubor + "\": No such file or directory\n");
}

TEST_F(TicketsFile, InvalidTicketsAreRejectedNamingTheCell) {
  struct Case {
    int ticket, column, row, value;
    const char* line;
  };
  // Column c accepts (c-1)*20+1 to c*20. The first four cases break that range, on either side of
  // it; the last is in range but repeats a number.
  const Case cases[] = {
      {2, 3, 2, 17, "Invalid ticket 2: column N, row 2 holds 17, outside 41..60"},
      {1, 1, 1, 0, "Invalid ticket 1: column B, row 1 holds 0, outside 1..20"},
      {3, 5, 5, 101, "Invalid ticket 3: column O, row 5 holds 101, outside 81..100"},
      {1, 2, 3, 143, "Invalid ticket 1: column I, row 3 holds 143, outside 21..40"},  // a drawn mark
      {3, 4, 2, 61, "Invalid ticket 3: column G, row 2 repeats 61"},
  };
  for (const Case& c : cases) {
    std::string bytes = ValidTickets(3);
    bytes[static_cast<size_t>(25 * (c.ticket - 1) + 5 * (c.column - 1) + c.row - 1)] = static_cast<char>(c.value);
    // The generator leaves 63 in this cell, so a second 61 has to be planted for the repeat. The
    // message names row 2, the later of the two.
    if (c.ticket == 3 && c.column == 4) bytes[25 * 2 + 15] = 61;  // row 1 of G holds 61 too
    auto [status, out] = Load(3, bytes);
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_EQ(out, std::string(c.line) + "\n");
  }
  std::string hundred = ValidTickets(1);
  // The upper bound is inclusive: 100 is the last number of 81..100.
  hundred[24] = 100;  // O, row 5: 100 belongs to O
  EXPECT_EQ(Load(1, hundred).first, 0);
}

}  // namespace
}  // namespace tahlos
