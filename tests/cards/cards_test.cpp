// The cards as a user gets them: the real tahlos-cards writes the PDF, and
// poppler's tools read it back as text, as page count and as pixels, over a
// table of the layouts (cards a page x paper x large print).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cards/layout.h"
#include "cards/pdf_reading.h"
#include "cards/support.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

struct Layout {
  int per_page;
  Paper paper;
  bool large;
  double least_cell_mm;  // what a dauber's dot needs where the page allows it
  const char* url;       // TAHLOS_WEB_URL, or none
};

const Layout kLayouts[] = {
    {1, Paper::kA4, false, 19, nullptr},      {2, Paper::kA4, false, 19, "http://10.1.2.3:8080"},
    {4, Paper::kA4, false, 12, nullptr},      {6, Paper::kA4, false, 8, "https://bingo.example"},
    {1, Paper::kLetter, false, 19, "http://h"}, {2, Paper::kLetter, false, 19, nullptr},
    {4, Paper::kLetter, false, 12, "http://10.1.2.3:8080"}, {6, Paper::kLetter, false, 8, nullptr},
    {1, Paper::kA4, true, 25, "http://10.1.2.3:8080"},      {1, Paper::kLetter, true, 25, nullptr},
};

std::string Name(const Layout& l) {
  return std::to_string(l.per_page) + " a page, " + (l.paper == Paper::kA4 ? "a4" : "letter") + (l.large ? ", large" : "") +
         (l.url ? ", with QR codes" : "");
}

std::vector<std::string> Args(const Layout& l, const std::string& tickets, int count) {
  std::vector<std::string> args = {"--per-page", std::to_string(l.per_page), tickets, std::to_string(count), "cards.pdf",
                                   "--paper=" + std::string(l.paper == Paper::kA4 ? "a4" : "letter")};
  if (l.large) args.emplace_back("--large");
  return args;
}

test::RunResult Cards(const std::string& dir, const std::vector<std::string>& args, const char* url = nullptr,
                      std::optional<std::string> paper = std::nullopt) {
  test::RunOptions o;
  o.args = args;
  o.cwd = dir;
  o.env = test::CleanEnv();
  if (paper) o.env.emplace_back("TAHLOS_PAPER", *paper);
  if (url) o.env.emplace_back("TAHLOS_WEB_URL", url);
  return test::RunProgram(test::CardsBinary(), o);
}

// What pdftotext -raw (the text in the order it was written) must give for
// the first `count` tickets of the file: per card its title, subtitle, its
// number, the set's id, the header, the five rows and the name's line, pages
// apart by form feeds.
std::string ExpectedText(const std::string& bytes, int count, int per_page, const std::string& title = "VORKAN BINGO",
                         const std::string& subtitle = "") {
  const std::string set = test::SetIdOf(bytes);
  std::string text;
  for (int k = 0; k < count; ++k) {
    if (k > 0 && k % per_page == 0) text += "\f";
    text += title + "\n" + (subtitle.empty() ? "" : subtitle + "\n") + "Los " + std::to_string(k + 1) + "\nSada " + set +
            "\nB I N G O\n";
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c)
        text += std::to_string(static_cast<uint8_t>(bytes[static_cast<size_t>(25 * k + 5 * c + r)])) + (c < 4 ? " " : "\n");
    text += "Jméno:\n";
  }
  return text + "\f";
}

TEST(Cards, TextGivesBackExactlyTheTicketsOfTheFile) {
  struct Case {
    int in_file, on_cards, per_page, pages;
    std::vector<std::string> options;
    std::string title = "VORKAN BINGO", subtitle = "";
  };
  const Case cases[] = {
      {1, 1, 4, 1, {}},
      {4, 4, 4, 1, {}},
      {20, 7, 4, 2, {}},
      {20, 20, 4, 5, {}},
      {20, 20, 6, 4, {"--per-page", "6"}},
      {20, 5, 2, 3, {"--per-page", "2", "--title", "Bingo U Lípy"}, "Bingo U Lípy"},
      {20, 3, 1, 3, {"--subtitle", "Sál Slavia, 25. 12. 2026", "--large"}, "VORKAN BINGO", "Sál Slavia, 25. 12. 2026"},
      {6, 6, 1, 6, {"--per-page=1", "--title=Hala 3", "--subtitle=pátek"}, "Hala 3", "pátek"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on_cards) + " cards of " + std::to_string(c.in_file) + " tickets, " +
                 std::to_string(c.per_page) + " a page");
    const std::string dir = test::MakeTempDir();
    const std::string tickets = test::GeneratedTickets(dir, c.in_file);
    std::vector<std::string> args = {tickets, std::to_string(c.on_cards), "cards.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::RunResult r = Cards(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string pdf = dir + "/cards.pdf";
    EXPECT_EQ(test::Poppler("pdftotext", {"-raw", pdf, "-"}),
              ExpectedText(ReadWholeFile(tickets), c.on_cards, c.per_page, c.title, c.subtitle));
    EXPECT_EQ(test::Pages(pdf), c.pages);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cards.pdf", "quit.script", "tickets.bin"})) << "no temporary file left";
  }
}

// A PDF's bytes less the time it was made at and the identifier made from it.
std::string WithoutDate(std::string pdf) {
  for (const auto& [key, end] : {std::pair<std::string, char>{"/CreationDate (D:", ')'}, {"/ID [", ']'}}) {
    const size_t at = pdf.find(key);
    if (at != std::string::npos) pdf.erase(at + key.size(), pdf.find(end, at) - at - key.size());
  }
  return pdf;
}

// For a printer's command: "-", and /dev/stdout as a pipe or as a file, give
// the bytes a file gets, and leave nothing beside the tickets.
TEST(Cards, StandardOutputGetsTheSameCards) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  ASSERT_EQ(Cards(dir, {tickets, "4", "cards.pdf"}).status, 0);
  const std::string pdf = WithoutDate(ReadWholeFile(dir + "/cards.pdf"));
  ASSERT_GT(pdf.size(), 1000u);
  fs::remove(dir + "/cards.pdf");
  for (const char* out : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(out);
    const test::RunResult piped = Cards(dir, {tickets, "4", out});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(WithoutDate(piped.out) == pdf) << "to a pipe";
    test::RunOptions o;
    o.args = {tickets, "4", out};
    o.cwd = dir;
    o.env = test::CleanEnv();
    o.stdout_path = dir + "/out/cards.pdf";
    fs::create_directory(dir + "/out");
    const test::RunResult to_file = test::RunProgram(test::CardsBinary(), o);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_TRUE(WithoutDate(ReadWholeFile(dir + "/out/cards.pdf")) == pdf) << "to a file";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/out"), fs::directory_iterator()), 1) << "nothing beside it";
    fs::remove_all(dir + "/out");
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"quit.script", "tickets.bin"}));
}

// TAHLOS_PAPER as before; --paper wins over it; 2 and 6 a page turn the page.
TEST(Cards, PaperSizes) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  struct Case {
    std::optional<std::string> paper;
    std::vector<std::string> options;
    const char* size;
  };
  const Case cases[] = {{std::nullopt, {}, "595.276 x 841.89 pts (A4)"},
                        {"a4", {}, "595.276 x 841.89 pts (A4)"},
                        {"letter", {}, "612 x 792 pts (letter)"},
                        {"A4", {}, "595.276 x 841.89 pts (A4)"},
                        {"Letter", {}, "612 x 792 pts (letter)"},
                        {"LETTER", {}, "612 x 792 pts (letter)"},
                        {"letter", {"--paper", "a4"}, "595.276 x 841.89 pts (A4)"},
                        {std::nullopt, {"--paper", "Letter"}, "612 x 792 pts (letter)"},
                        {std::nullopt, {"--per-page", "2"}, "841.89 x 595.276 pts (A4)"},
                        {"letter", {"--per-page", "6"}, "792 x 612 pts (letter)"},
                        {std::nullopt, {"--large"}, "595.276 x 841.89 pts (A4)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper.value_or("unset") + (c.options.empty() ? "" : " " + c.options[0]));
    std::vector<std::string> args = {tickets, "4", "cards.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Cards(dir, args, nullptr, c.paper).status, 0);
    EXPECT_NE(test::Poppler("pdfinfo", {dir + "/cards.pdf"}).find(c.size), std::string::npos)
        << test::Poppler("pdfinfo", {dir + "/cards.pdf"});
  }
}

// Every number stands in the cell of its column (its letter) and row, as the
// ticket view places it; every ticket's number stands over its own grid; the
// cells, measured between the numbers' centres, are as large as the page
// allows a dauber's dot.
TEST(Cards, NumbersStandInTheirCellsOfTheSizeAsked) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(Name(layout));
    const std::string dir = test::MakeTempDir();
    const int count = 7;
    const std::string tickets = test::GeneratedTickets(dir, count);
    const std::string bytes = ReadWholeFile(tickets);
    ASSERT_EQ(Cards(dir, Args(layout, tickets, count), layout.url).status, 0);
    const Sheet sheet = SheetOf(layout.paper, layout.per_page);
    std::map<std::pair<int, int>, std::string> found;        // (ticket, cell) -> the number there
    std::map<std::pair<int, int>, test::Word> where;         // (ticket, cell) -> its word
    std::map<int, int> numbered;                             // ticket -> how often "Los N" stands over its grid
    std::string previous;
    for (const test::Word& w : test::WordsOf(dir + "/cards.pdf")) {
      for (int place = 0; place < sheet.PerPage(); ++place) {
        const CardLayout l = LayoutOf(sheet, place, layout.url != nullptr);
        const int ticket = w.page * sheet.PerPage() + place;
        const int c = static_cast<int>(std::floor((w.x - l.grid_x) / l.cell));
        const int r = static_cast<int>(std::floor((w.y - l.grid_y) / l.cell));
        if (c >= 0 && c < 5 && r >= 0 && r < 5) {
          found[{ticket, 5 * c + r}] += w.text;
          where[{ticket, 5 * c + r}] = w;
        }
        if (previous == "Los" && w.text == std::to_string(ticket + 1) && std::abs(w.y - l.number_y) < l.cell / 2 &&
            w.x > l.grid_x && w.x < l.grid_x + 5 * l.cell)
          ++numbered[ticket];
      }
      previous = w.text;
    }
    for (int ticket = 0; ticket < count; ++ticket) {
      EXPECT_EQ(numbered[ticket], 1) << "Los " << ticket + 1;
      for (int cell = 0; cell < 25; ++cell) {
        const std::string number = std::to_string(static_cast<uint8_t>(bytes[static_cast<size_t>(25 * ticket + cell)]));
        EXPECT_EQ(found[std::pair(ticket, cell)], number)
            << "ticket " << ticket + 1 << ", column " << "BINGO"[cell / 5] << ", row " << cell % 5 + 1;
      }
      // Column B to O and row 1 to 5, four cells apart.
      const double across = (where[{ticket, 20}].x - where[{ticket, 0}].x) / 4;
      const double down = (where[{ticket, 4}].y - where[{ticket, 0}].y) / 4;
      EXPECT_GE(across / kMillimetre, layout.least_cell_mm) << "ticket " << ticket + 1;
      EXPECT_NEAR(across, down, 0.5) << "square cells";
    }
    EXPECT_EQ(found.size(), static_cast<size_t>(count) * 25) << "nothing else in the grids";
  }
}

// The relative luminance of a colour (WCAG), and its contrast on white paper.
double Luminance(Rgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double OnWhite(Rgb c) { return 1.05 / (Luminance(c) + 0.05); }

// The grid's lines are where the layout puts them with white paper beside
// them, the lines and every word at a contrast of 4.5:1 or more on white;
// the cut marks lie on the cut lines and begin 10 mm or more from the
// paper's edge.
TEST(Cards, LinesTextAndCutMarksAsTheyPrint) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(Name(layout));
    const std::string dir = test::MakeTempDir();
    const std::string tickets = test::GeneratedTickets(dir, 6);
    ASSERT_EQ(Cards(dir, Args(layout, tickets, 6), layout.url).status, 0);
    const Sheet sheet = SheetOf(layout.paper, layout.per_page);
    const test::Picture page = test::FirstPage(dir + "/cards.pdf", dir, 4);
    ASSERT_NEAR(page.width, 4 * sheet.page.width, 1);
    const Rgb white{255, 255, 255};
    for (int place = 0; place < sheet.PerPage(); ++place) {
      const CardLayout l = LayoutOf(sheet, place, layout.url != nullptr);
      for (int a = 0; a <= 5; ++a)
        for (int b = 0; b < 5; ++b) {
          // Near the top or left edge of each cell, clear of its number.
          const double line = a * l.cell, along = (b + 0.12) * l.cell;
          const struct {
            double x, y, dx, dy;
          } points[] = {{l.grid_x + line, l.grid_y + along, 3, 0}, {l.grid_x + along, l.grid_y + line, 0, 3}};
          for (const auto& p : points) {
            EXPECT_GE(OnWhite(page.DarkestNear(p.x, p.y, 1)), 4.5) << "line at " << p.x << "," << p.y;
            if (a < 5) {
              EXPECT_TRUE(test::Near(page.At(p.x + p.dx, p.y + p.dy), white)) << "after " << p.x << "," << p.y;
            }
            if (a > 0) {
              EXPECT_TRUE(test::Near(page.At(p.x - p.dx, p.y - p.dy), white)) << "before " << p.x << "," << p.y;
            }
          }
        }
    }
    for (const test::Word& w : test::WordsOf(dir + "/cards.pdf")) {
      if (w.page != 0 || w.text == "B" || w.text == "I" || w.text == "N" || w.text == "G" || w.text == "O") continue;
      EXPECT_GE(OnWhite(page.DarkestIn(w)), 4.5) << "the word " << w.text;
    }
    // Along every cut line from each edge of the paper: nothing within 10 mm, then the mark.
    auto first_ink = [&](double x, double y, double dx, double dy) {
      for (double d = 0; d < 30 * kMillimetre; d += 0.25)
        if (OnWhite(page.DarkestNear(x + d * dx, y + d * dy, 0.5)) > 3) return d;
      return -1.0;
    };
    const PageSize p = sheet.page;
    std::vector<double> marks;
    for (int k = 1; k < sheet.columns; ++k) {
      marks.push_back(first_ink(k * p.width / sheet.columns, 0, 0, 1));
      marks.push_back(first_ink(k * p.width / sheet.columns, p.height - 0.5, 0, -1));
    }
    for (int k = 1; k < sheet.rows; ++k) {
      marks.push_back(first_ink(0, k * p.height / sheet.rows, 1, 0));
      marks.push_back(first_ink(p.width - 0.5, k * p.height / sheet.rows, -1, 0));
    }
    EXPECT_EQ(marks.size(), static_cast<size_t>(2 * (sheet.columns - 1 + sheet.rows - 1)));
    for (const double d : marks) {
      EXPECT_GE(d / kMillimetre, 10) << "a cut mark too near the edge";
      EXPECT_LE(d / kMillimetre, 20) << "a cut line without its mark";
    }
  }
}

TEST(Cards, InstalledBesideTheShowWithItsManualPage) {
  const std::string dir = test::MakeTempDir();
  test::RunOptions install;
  install.args = {"--install", TAHLOS_BINARY_DIR, "--prefix", dir + "/prefix"};
  const test::RunResult installed = test::RunProgram(TAHLOS_CMAKE_COMMAND, install);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_TRUE(fs::exists(dir + "/prefix/share/man/man1/tahlos-cards.1"));
  const std::string tickets = test::GeneratedTickets(dir, 2);
  test::RunOptions run;
  run.args = {tickets, "2", dir + "/cards.pdf"};
  run.env = test::CleanEnv();
  const test::RunResult r = test::RunProgram(dir + "/prefix/bin/tahlos-cards", run);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::Poppler("pdftotext", {"-raw", dir + "/cards.pdf", "-"}), ExpectedText(ReadWholeFile(tickets), 2, 4));
}

}  // namespace
}  // namespace tahlos
