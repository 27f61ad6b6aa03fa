/*
 * Checks the export that copies a spreadsheet template once for each ticket and writes the
 * ticket's numbers over the placeholders. NajdiPozice is tested alone on small images; it gives
 * the positions that the later tests use to build the expected copies. The Export tests put a
 * template on a temporary drive D, fill the global Losy by Deal or by hand, call Run, and read the
 * output files back. The last test reads an export through wks2csv, which shares no code with the
 * export.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/globals.h"
#include "entry/vytvor_losy.h"
#include "entry/works.h"
#include "platform/runtime/halt.h"
#include "platform/host/random.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

std::string ShippedTemplate() { return ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS"); }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Positions count from 1, as in TPozice, so position 15 reads the characters at indexes 14 and 15.
std::string Field(const std::string& image, int position) { return image.substr(static_cast<size_t>(position - 1), 2); }

// A fresh drive D with a template in its tp70 folder; Losy holds tickets.
class Export : public ::testing::Test {
 protected:
  // The tickets live in globals that outlast a test, so they are reset here along with the new
  // drive.
  void SetUp() override {
    drive_ = test::MakeTempDir();
    ASSERT_EQ(mkdir((drive_ + "/tp70").c_str(), 0755), 0);
    ResetGlobals();
  }
  void Template(const std::string& bytes) { WriteWholeFile(drive_ + "/tp70/sndVORKAN.WKS", bytes); }
  // The ticket number is padded to two digits: ticket 7 goes to sndVORKAN07.WKS.
  std::string Output(int los) {
    char name[32];
    std::snprintf(name, sizeof name, "/tp70/sndVORKAN%02d.WKS", los);
    return drive_ + name;
  }
  bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  // Runs the export; its status and what it wrote to stdout and stderr.
  std::pair<int, std::string> Run() {
    test::ScopedEnv drive("TAHLOS_DRIVE_D", drive_);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = 0;
    // The export stops by throwing Halt. Catching it here turns the stop into a status and lets
    // both captures below be closed; a normal return leaves the status 0.
    try {
      MSWorks40();
    } catch (const Halt& h) {
      status = h.status;
    }
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out + testing::internal::GetCapturedStderr()};
  }
  // RozdejLosy reports whether the deal succeeded, so it is called until it returns true. The seed
  // is set once, before the loop, which makes the resulting tickets repeatable.
  void Deal(int16_t count, uint64_t seed) {
    PocetLosu = count;
    RandSeed(seed);
    while (!RozdejLosy()) {
    }
  }
  std::string drive_;
};

TEST(Placeholders, AreFoundInRowOrderSkippingLettersOfAnotherRow) {
  // Q2 and C3 come before row 1 is complete, H1x after it: all skipped.
  const std::string image =
      "xQ2C1 H1 C3 J1P1 Q1 H1 C2H2J2P2Q2 C3H3J3P3Q3 C4H4J4P4Q4 C5H5J5P5Q5 W0 W9";
  // Entries 1 to 25 are the cells row by row, entry 26 is the W, and entry 0 is not used.
  TPozice pozice{};
  ASSERT_TRUE(NajdiPozice(Bytes(image), pozice));
  std::string found;
  for (int f = 1; f <= 25; ++f) found += Field(image, pozice[static_cast<size_t>(f)]) + " ";
  EXPECT_EQ(found, "C1 H1 J1 P1 Q1 C2 H2 J2 P2 Q2 C3 H3 J3 P3 Q3 C4 H4 J4 P4 Q4 C5 H5 J5 P5 Q5 ");
  EXPECT_EQ(pozice[4], 15) << "P1 right after J1";
  EXPECT_EQ(Field(image, pozice[26]), "W0") << "the first W after the 25th cell";
}

TEST(Placeholders, MissingOnesAreNotFound) {
  // Two characters for each cell make 50, so cutting at 48 below leaves out just Q5.
  const std::string all = "C1H1J1P1Q1C2H2J2P2Q2C3H3J3P3Q3C4H4J4P4Q4C5H5J5P5Q5";
  TPozice pozice{};
  EXPECT_FALSE(NajdiPozice(Bytes(all), pozice)) << "no W";
  EXPECT_FALSE(NajdiPozice(Bytes("W" + all), pozice)) << "a W before the cells does not count";
  EXPECT_FALSE(NajdiPozice(Bytes(all.substr(0, 48) + "W0"), pozice)) << "24 cells";
  EXPECT_FALSE(NajdiPozice(Bytes(all + "Q"), pozice));
  EXPECT_FALSE(NajdiPozice({}, pozice));
  EXPECT_TRUE(NajdiPozice(Bytes(all + "W"), pozice)) << "found; the export rejects it";
}

// Collects every C, H, J, P, Q and W in the file and expects exactly the 26 positions found, in
// the same order. A stray letter elsewhere in the template could otherwise be taken for a
// placeholder when the file is changed.
TEST(ShippedTemplate, HoldsNoOtherByteThatCouldBeAPlaceholder) {
  const std::string t = ShippedTemplate();
  TPozice pozice{};
  ASSERT_TRUE(NajdiPozice(Bytes(t), pozice));
  std::vector<int> letters;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::string_view("CHJPQW").find(t[i]) != std::string_view::npos) letters.push_back(static_cast<int>(i + 1));
  EXPECT_EQ(letters, std::vector<int>(pozice.begin() + 1, pozice.end()));
  EXPECT_LT(pozice[26], static_cast<int>(t.size()) - 1) << "the W's field ends before the label's NUL";
  // The position counts from 1 and the index from 0, so this is the byte right after the two-byte
  // field: a field at position 10 fills indexes 9 and 10, and the NUL stands at 11.
  EXPECT_EQ(t[static_cast<size_t>(pozice[26] + 1)], '\0');
}

// Compares byte for byte, so a change to the template maker needs the shipped file made anew, and
// the other way round.
TEST(ShippedTemplate, IsWhatTheTemplateMakerWrites) {
  const std::string made = test::MakeTempDir() + "/made.wks";
  test::RunOptions o;
  o.args = {made};
  ASSERT_EQ(test::RunProgram(std::string(TAHLOS_BINARY_DIR) + "/tahlos_make_wks", o).status, 0);
  EXPECT_EQ(ReadWholeFile(made), ShippedTemplate());
}

TEST_F(Export, EachTicketGetsACopyWithItsNumbers) {
  Template(ShippedTemplate());
  Deal(20, 5);
  // Losy is indexed by ticket, column and row. These two cells are forced so that the hundred and
  // the leading zero occur whatever the seed deals.
  Losy[7][5][5] = 100;
  Losy[7][1][1] = 7;
  auto [status, out] = Run();
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
  const std::string t = ShippedTemplate();
  TPozice pozice{};
  ASSERT_TRUE(NajdiPozice(Bytes(t), pozice));
  for (int los = 1; los <= 20; ++los) {
    const std::string copy = ReadWholeFile(Output(los));
    ASSERT_EQ(copy.size(), t.size()) << "ticket " << los;
    std::string expected = t;
    for (int f = 1; f <= 25; ++f) {
      // Turns a field number into column and row: field 7 is column 2 of row 2, and field 25 is
      // column 5 of row 5.
      const int v = Losy[los][(f - 1) % 5 + 1][(f - 1) / 5 + 1];
      // A field has room for two characters, so 100 is written as "10". Without this case the tens
      // character would be '0' + 10, which is a colon.
      const std::string digits = v == 100 ? "10" : std::string{char('0' + v / 10), char('0' + v % 10)};
      expected.replace(static_cast<size_t>(pozice[static_cast<size_t>(f)] - 1), 2, digits);
    }
    expected.replace(static_cast<size_t>(pozice[26] - 1), 2, std::string{char('0' + los / 10), char('0' + los % 10)});
    EXPECT_EQ(copy, expected) << "ticket " << los;
  }
  const std::string seventh = ReadWholeFile(Output(7));
  EXPECT_EQ(Field(seventh, pozice[1]), "07");
  EXPECT_EQ(Field(seventh, pozice[25]), "10");
  EXPECT_EQ(Field(seventh, pozice[26]), "07");
  EXPECT_EQ(Field(ReadWholeFile(Output(12)), pozice[26]), "12");
  EXPECT_FALSE(Exists(Output(21)));
}

// Within a row the place in the file decides, not the letter: Q1 stands second here and so
// receives the second column's number, 25.
TEST_F(Export, TheTopRowFillsTheRowOneFieldsInFileOrder) {
  Template("head C1 Q1 J1 H1 P1 C2H2J2P2Q2C3H3J3P3Q3C4H4J4P4Q4C5H5J5P5Q5 los W. end");
  PocetLosu = 1;
  const uint8_t top[5] = {3, 25, 41, 62, 88};
  // The lower rows get numbers that tell their cell: column 2, row 3 holds 20 + 10 + 3 = 33.
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) Losy[1][c][r] = static_cast<uint8_t>(r == 1 ? top[c - 1] : (c - 1) * 20 + 10 + r);
  ASSERT_EQ(Run().first, 0);
  EXPECT_EQ(ReadWholeFile(Output(1)),
            "head 03 25 41 62 88 1232527292133353739314345474941535557595 los 01 end");
}

TEST_F(Export, StopsWithoutWritingWhenTheTemplateIsUnfit) {
  const std::string cells = "C1H1J1P1Q1C2H2J2P2Q2C3H3J3P3Q3C4H4J4P4Q4C5H5J5P5Q5";
  struct Case {
    // An absent template and an empty one are different cases with different messages, so an empty
    // string cannot stand for both.
    std::optional<std::string> bytes;  // nullopt: no template
    std::string message;
  };
  // Dropping the first two characters removes C1, so row 1 can never be completed. In the fourth
  // case the W is the last byte, which leaves no room for the second digit.
  const Case cases[] = {
      {std::nullopt, "File VORKAN.WKS not found, program terminated.\n"},
      {cells.substr(2) + " W.", "Error"},
      {"", "Error"},
      {cells + "W", "Template " + drive_ + "/tp70/sndVORKAN.WKS: the ticket number field starts at its last byte\n"},
      {cells + " W." + std::string(32767, '.'),
       "Template " + drive_ + "/tp70/sndVORKAN.WKS is larger than 32767 bytes\n"},
  };
  Deal(3, 1);
  for (const Case& c : cases) {
    // Clears away the template of the case before, so that the case without one really finds none.
    std::remove((drive_ + "/tp70/sndVORKAN.WKS").c_str());
    if (c.bytes) Template(*c.bytes);
    auto [status, out] = Run();
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_EQ(out, c.message);
    EXPECT_FALSE(Exists(Output(1))) << c.message;
  }
  // The cells and " W." take 50 + 3 = 53 bytes, so the filler brings the file to exactly 32767,
  // the largest size accepted.
  Template(cells + " W." + std::string(32767 - 53, '.'));
  EXPECT_EQ(Run().first, 0) << "32767 bytes are fine";
}

// Ticket 3 cannot be written, yet tickets 1 and 2 before it must stay untouched too. The export
// therefore has to find the failure before it puts any output in place.
TEST_F(Export, AnOutputThatCannotBeCreatedStopsBeforeAnyIsReplaced) {
  Template(ShippedTemplate());
  Deal(4, 2);
  // Known old content shows whether the file was kept; a check that it exists could not tell.
  test::WriteWholeFile(Output(1), "yesterday's first");
  ASSERT_EQ(mkdir(Output(3).c_str(), 0755), 0);  // a folder in the way of ticket 3
  auto [status, out] = Run();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Unable to write! " + Output(3) + ": Is a directory\n");
  EXPECT_EQ(ReadWholeFile(Output(1)), "yesterday's first");
  EXPECT_FALSE(Exists(Output(2)));
  EXPECT_FALSE(Exists(Output(4)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_ + "/tp70"), {}), 3)
      << "the template, the old first export, the folder: no temporary file left";
}

// An independent reader of the format: libwps's wks2csv.
std::string Wks2Csv(const std::string& path) {
  test::RunOptions o;
  o.args = {path};
  const test::RunResult r = test::RunProgram("/usr/bin/wks2csv", o);
  // A fatal ASSERT works only in a function returning void, so a failure is noted here and the
  // output is returned all the same.
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST_F(Export, ASpreadsheetReaderSeesTheTicket) {
  if (access("/usr/bin/wks2csv", X_OK) != 0) GTEST_SKIP() << "wks2csv (Debian package libwps-tools) is not installed";
  const std::string tmpl = Wks2Csv(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS");
  // The bare template is read first, which shows that the reader sees its headings and
  // placeholders before any export is judged.
  EXPECT_EQ(tmpl.rfind("Col1,", 0), 0u) << tmpl;
  EXPECT_NE(tmpl.find("\"B\",\"I\",\"N\",\"G\",\"O\""), std::string::npos) << tmpl;
  EXPECT_NE(tmpl.find("\"C1\",\"H1\",\"J1\",\"P1\",\"Q1\""), std::string::npos) << tmpl;

  Template(ShippedTemplate());
  Deal(7, 3);
  Losy[7][1][1] = 7;
  Losy[7][5][5] = 100;
  ASSERT_EQ(Run().first, 0);
  const std::string csv = Wks2Csv(Output(7));
  for (int r = 1; r <= 5; ++r) {
    std::string row;
    for (int c = 1; c <= 5; ++c) {
      const int v = Losy[7][c][r];
      char cell[8];
      std::snprintf(cell, sizeof cell, "\"%02d\"", v == 100 ? 10 : v);
      row += (c > 1 ? "," : "") + std::string(cell);
    }
    // The five cells are sought as one joined string, so their order within the row is checked as
    // well.
    EXPECT_NE(csv.find(row), std::string::npos) << "row " << r << " " << row << "\n" << csv;
  }
  EXPECT_NE(csv.find("\"07\""), std::string::npos);
  // The first cell was set to 7 and also reads "07", so only the number behind its label shows
  // that the ticket's field was filled.
  EXPECT_NE(csv.find("los 07"), std::string::npos) << csv;
}

}  // namespace
}  // namespace tahlos
