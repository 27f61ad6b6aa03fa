// The cards as a user gets them: the real tahlos-cards writes the PDF, and
// poppler's tools read it back as text, as page count and as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cards/cards.h"
#include "cards/support.h"
#include "platform/kernel/graph.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

// Runs tahlos-cards in dir; the result of the run.
test::RunResult Cards(const std::string& dir, const std::vector<std::string>& args,
                      std::optional<std::string> paper = std::nullopt) {
  test::RunOptions o;
  o.args = args;
  o.cwd = dir;
  o.env = test::CleanEnv();
  if (paper) o.env.emplace_back("TAHLOS_PAPER", *paper);
  return test::RunProgram(test::CardsBinary(), o);
}

// What pdftotext -raw (the text in the order it was written) must give for
// the first `count` tickets of the file: per card its title, its number, the
// header and the five rows, pages apart by form feeds.
std::string ExpectedText(const std::string& bytes, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    if (k > 0 && k % kCardsPerPage == 0) text += "\f";
    text += "VORKAN BINGO\nLos " + std::to_string(k + 1) + "\nB I N G O\n";
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c)
        text += std::to_string(static_cast<uint8_t>(bytes[static_cast<size_t>(25 * k + 5 * c + r)])) +
                (c < 4 ? " " : "\n");
    text += "Jmeno:\n";
  }
  return text + "\f";
}

int Pages(const std::string& pdf) {
  std::smatch m;
  const std::string info = test::Poppler("pdfinfo", {pdf});
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

TEST(Cards, TextGivesBackExactlyTheTicketsOfTheFile) {
  struct Case {
    int in_file, on_cards, pages;
  };
  const Case cases[] = {{1, 1, 1}, {4, 4, 1}, {20, 7, 2}, {20, 20, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on_cards) + " cards of " + std::to_string(c.in_file) + " tickets");
    const std::string dir = test::MakeTempDir();
    const std::string tickets = test::GeneratedTickets(dir, c.in_file);
    const test::RunResult r = Cards(dir, {tickets, std::to_string(c.on_cards), "cards.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string pdf = dir + "/cards.pdf";
    EXPECT_EQ(test::Poppler("pdftotext", {"-raw", pdf, "-"}), ExpectedText(ReadWholeFile(tickets), c.on_cards));
    EXPECT_EQ(Pages(pdf), c.pages);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cards.pdf", "quit.script", "tickets.bin"})) << "no temporary file left";
  }
}

// A PDF's bytes less the time it was made at.
std::string WithoutCreationDate(std::string pdf) {
  const std::string key = "/CreationDate (D:";
  const size_t at = pdf.find(key);
  if (at != std::string::npos) pdf.erase(at + key.size(), pdf.find(')', at) - at - key.size());
  return pdf;
}

// For a printer's command: "-", and /dev/stdout as a pipe or as a file, give
// the bytes a file gets, and leave nothing beside the tickets.
TEST(Cards, StandardOutputGetsTheSameCards) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  ASSERT_EQ(Cards(dir, {tickets, "4", "cards.pdf"}).status, 0);
  const std::string pdf = WithoutCreationDate(ReadWholeFile(dir + "/cards.pdf"));
  ASSERT_GT(pdf.size(), 1000u);
  fs::remove(dir + "/cards.pdf");
  for (const char* out : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(out);
    const test::RunResult piped = Cards(dir, {tickets, "4", out});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(WithoutCreationDate(piped.out) == pdf) << "to a pipe";
    test::RunOptions o;
    o.args = {tickets, "4", out};
    o.cwd = dir;
    o.env = test::CleanEnv();
    o.stdout_path = dir + "/out/cards.pdf";
    fs::create_directory(dir + "/out");
    const test::RunResult to_file = test::RunProgram(test::CardsBinary(), o);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_TRUE(WithoutCreationDate(ReadWholeFile(dir + "/out/cards.pdf")) == pdf) << "to a file";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/out"), fs::directory_iterator()), 1) << "nothing beside it";
    fs::remove_all(dir + "/out");
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"quit.script", "tickets.bin"}));
}

TEST(Cards, PaperSizes) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  struct Case {
    std::optional<std::string> paper;
    const char* size;
  };
  const Case cases[] = {{std::nullopt, "595.276 x 841.89 pts (A4)"},
                        {"a4", "595.276 x 841.89 pts (A4)"},
                        {"letter", "612 x 792 pts (letter)"},
                        {"A4", "595.276 x 841.89 pts (A4)"},
                        {"Letter", "612 x 792 pts (letter)"},
                        {"LETTER", "612 x 792 pts (letter)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper.value_or("unset"));
    ASSERT_EQ(Cards(dir, {tickets, "4", "cards.pdf"}, c.paper).status, 0);
    EXPECT_NE(test::Poppler("pdfinfo", {dir + "/cards.pdf"}).find(c.size), std::string::npos);
  }
}

struct Word {
  int page;
  double x, y;  // the centre of its box, in points from the page's top-left corner
  std::string text;
};

std::vector<Word> WordsOf(const std::string& pdf) {
  const std::string html = test::Poppler("pdftotext", {"-bbox", pdf, "-"});
  const std::regex item("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
  std::vector<Word> words;
  int page = -1;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      ++page;
      continue;
    }
    words.push_back({page, (std::stod(m[1]) + std::stod(m[3])) / 2, (std::stod(m[2]) + std::stod(m[4])) / 2, m[5]});
  }
  return words;
}

// Every number stands in the cell of its column (its letter) and row, as the
// ticket view places it; every ticket's number stands over its own grid.
TEST(Cards, NumbersStandInTheirCells) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 7);
  const std::string bytes = ReadWholeFile(tickets);
  for (const Paper paper : {Paper::kA4, Paper::kLetter}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "a4" : "letter");
    ASSERT_EQ(Cards(dir, {tickets, "7", "cards.pdf"}, paper == Paper::kA4 ? "a4" : "letter").status, 0);
    std::map<std::pair<int, int>, std::string> found;  // (ticket, cell) -> the number there
    std::map<int, int> numbered;                       // ticket -> how often "Los N" stands over its grid
    std::string previous;
    for (const Word& w : WordsOf(dir + "/cards.pdf")) {
      for (int place = 0; place < kCardsPerPage; ++place) {
        const CardLayout l = LayoutOf(SizeOf(paper), place);
        const int ticket = w.page * kCardsPerPage + place;
        const int c = static_cast<int>(std::floor((w.x - l.grid_x) / l.cell));
        const int r = static_cast<int>(std::floor((w.y - l.grid_y) / l.cell));
        if (c >= 0 && c < 5 && r >= 0 && r < 5) found[{ticket, 5 * c + r}] += w.text;
        if (previous == "Los" && w.text == std::to_string(ticket + 1) && std::abs(w.y - l.number_y) < l.cell / 2 &&
            std::abs(w.x - l.centre_x) < 2.5 * l.cell)
          ++numbered[ticket];
      }
      previous = w.text;
    }
    for (int ticket = 0; ticket < 7; ++ticket) {
      EXPECT_EQ(numbered[ticket], 1) << "Los " << ticket + 1;
      for (int cell = 0; cell < 25; ++cell) {
        const std::string number = std::to_string(static_cast<uint8_t>(bytes[static_cast<size_t>(25 * ticket + cell)]));
        EXPECT_EQ(found[std::pair(ticket, cell)], number)
            << "ticket " << ticket + 1 << ", column " << "BINGO"[cell / 5] << ", row " << cell % 5 + 1;
      }
    }
    EXPECT_EQ(found.size(), 7u * 25) << "nothing else in the grids";
  }
}

// A page as pdftoppm renders it (PPM), 2 pixels a point.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  Rgb Pixel(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
  }
  Rgb At(double x_pt, double y_pt) const {
    return Pixel(static_cast<int>(std::floor(2 * x_pt)), static_cast<int>(std::floor(2 * y_pt)));
  }
  // The darkest pixel within a point of (x, y): a hairline may fall on
  // either of two pixel rows.
  int DarkestNear(double x_pt, double y_pt) const {
    int darkest = 3 * 255;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const Rgb c = Pixel(static_cast<int>(std::floor(2 * x_pt)) + dx, static_cast<int>(std::floor(2 * y_pt)) + dy);
        darkest = std::min(darkest, c.r + c.g + c.b);
      }
    return darkest;
  }
};

Picture FirstPage(const std::string& pdf, const std::string& dir) {
  test::Poppler("pdftoppm", {"-r", "144", "-f", "1", "-l", "1", "-singlefile", pdf, dir + "/page"});
  const std::string ppm = ReadWholeFile(dir + "/page.ppm");
  Picture p;
  int max = 0, header = 0;
  EXPECT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &max, &header), 3);
  p.rgb = ppm.substr(static_cast<size_t>(header) + 1);
  EXPECT_EQ(p.rgb.size(), 3u * static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  return p;
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12; }
std::string Show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// The grid's lines are where the layout puts them, in the ticket view's grey,
// with white paper beside them; the cut marks lie on the page's middle lines.
TEST(Cards, GridLinesWhereTheLayoutPutsThem) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  for (const Paper paper : {Paper::kA4, Paper::kLetter}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "a4" : "letter");
    ASSERT_EQ(Cards(dir, {tickets, "4", "cards.pdf"}, paper == Paper::kA4 ? "a4" : "letter").status, 0);
    const Picture page = FirstPage(dir + "/cards.pdf", dir);
    const PageSize size = SizeOf(paper);
    ASSERT_EQ(page.width, std::lround(2 * size.width));
    const Rgb grey = Kernel::EgaToRgb(7), white{255, 255, 255};
    for (int place = 0; place < kCardsPerPage; ++place) {
      const CardLayout l = LayoutOf(size, place);
      for (int a = 0; a <= 5; ++a)
        for (int b = 0; b < 5; ++b) {
          // Near the top or left edge of each cell, clear of its number.
          const double line = a * l.cell, along = (b + 0.12) * l.cell;
          const struct {
            double x, y, dx, dy;
          } points[] = {{l.grid_x + line, l.grid_y + along, 3, 0}, {l.grid_x + along, l.grid_y + line, 0, 3}};
          for (const auto& p : points) {
            EXPECT_TRUE(Near(page.At(p.x, p.y), grey)) << "line at " << p.x << "," << p.y << ": " << Show(page.At(p.x, p.y));
            if (a < 5) {
              EXPECT_TRUE(Near(page.At(p.x + p.dx, p.y + p.dy), white)) << "after " << p.x << "," << p.y;
            }
            if (a > 0) {
              EXPECT_TRUE(Near(page.At(p.x - p.dx, p.y - p.dy), white)) << "before " << p.x << "," << p.y;
            }
          }
        }
    }
    const double mx = size.width / 2, my = size.height / 2, mark = (kCutMarkFrom + kCutMarkTo) / 2;
    for (const auto& [x, y] : {std::pair{mx, mark}, {mx, size.height - mark}, {mark, my}, {size.width - mark, my}, {mx, my}})
      EXPECT_LT(page.DarkestNear(x, y), 3 * 100) << "cut mark at " << x << "," << y;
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
  EXPECT_EQ(test::Poppler("pdftotext", {"-raw", dir + "/cards.pdf", "-"}), ExpectedText(ReadWholeFile(tickets), 2));
}

}  // namespace
}  // namespace tahlos
