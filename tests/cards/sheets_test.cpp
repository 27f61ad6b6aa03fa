// The caller's pages after the cards: the sheet of figures, each picture read
// from the rendered page and held against the show's own detector of that
// figure (it wins, and no lit cell is spare), with the prizes the panel
// shows; and the master sheet with every ticket of the set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cards/layout.h"
#include "cards/pdf_reading.h"
#include "cards/sheets.h"
#include "cards/support.h"
#include "figures/vzory.h"

namespace tahlos {
namespace {

// Always prints 4 tickets, whatever the set holds. The PDF's name is relative to dir, so a second
// call with the same dir replaces the first PDF. EXPECT is used because ASSERT cannot stand in a
// function that returns a value; after a failed run the path is still returned.
std::string MakeCards(const std::string& dir, const std::string& tickets, const std::vector<std::string>& options) {
  test::RunOptions o;
  o.args = {tickets, "4", "cards.pdf"};
  o.args.insert(o.args.end(), options.begin(), options.end());
  o.cwd = dir;
  o.env = test::CleanEnv();
  const test::RunResult r = test::RunProgram(test::CardsBinary(), o);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir + "/cards.pdf";
}

// Pages count from 1. With -raw the words come in the order the PDF draws them, and pdftotext ends
// the page with a form feed, hence the "\f" in the expected texts.
std::string PageText(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  return test::Poppler("pdftotext", {"-raw", "-f", n, "-l", n, pdf, "-"});
}

// The icon's cells as the page shows them: a cell is lit when its middle is inked.
TLos Picture(const test::Picture& page, const MiniCard& m) {
  // Cells are addressed column first, from 1 to 5; index 0 stays zero.
  TLos los{};
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) {
      // Half a cell back from the far edge is the middle: column 3 is sampled 2.5 cells right of
      // grid_x.
      const Rgb ink = page.At(m.grid_x + (c - 0.5) * m.cell, m.grid_y + (r - 0.5) * m.cell);
      // Lit means the three channels average below 128. The number is 1 in every cell, and a lit
      // one has Pricti added as its mark.
      los[c][r] = ink.r + ink.g + ink.b < 3 * 128 ? Pricti + 1 : 1;
    }
  return los;
}

// Checks page 2 on both papers, first as text and then as pictures. A figure's picture must win
// with its detector, and must stop winning when any one lit cell is cleared, so a missing cell and
// a spare one both fail.
TEST(CardsSheets, FiguresAsTheShowDetectsThemWithThePanelsPrizes) {
  struct Figure {
    const char* name;
    bool (*wins)(const TLos&);
    const char* prize;
  };
  // The order matters: index k gives both the figure's turn in the page's text and its place in
  // FigurePlace.
  const Figure figures[] = {{"JEDNA LINIE", VzorLinie1, "200.000,-"},      {"CTYRI ROHY", VzorRohy, "300.000,-"},
                            {"DVE LINIE", VzorLinie2, "400.000,-"},        {"SLOUPEC", VzorSloupec, "200.000,-"},
                            {"CENTROVANY KRIZ", VzorCenKriz, "500.000,-"}, {"DIAGONALNI KRIZ", VzorDiaKriz, "500.000,-"},
                            {"BINGO", VzorBingo, "1.000.000,-"},           {"MOZAIKA", VzorMozaika, "700.000,-"}};
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 4);
  for (const Paper paper : {Paper::kA4, Paper::kLetter}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "a4" : "letter");
    const std::string pdf = MakeCards(dir, tickets, {"--figures", "--paper", paper == Paper::kA4 ? "a4" : "letter"});
    ASSERT_EQ(test::Pages(pdf), 2) << "one page of cards, then the figures";
    std::string text = "VORKAN BINGO\nObrazce a výhry\n";
    for (int k = 0; k < 8; ++k) text += std::string(figures[k].name) + "\n" + figures[k].prize + "\n";
    text += "HRACI KOSTKA\n";
    text += "50.000,- 100.000,- 150.000,-\n200.000,- 250.000,- 300.000,-\n";  // the faces in two rows of three
    EXPECT_EQ(PageText(pdf, 2), text + "\f");

    // Four pixels a point, in the same units as the places from FigurePlace and FacePlace once At
    // has scaled them.
    const test::Picture page = test::PageOf(pdf, dir, 2, 4);
    const PageSize size = SizeOf(paper);
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(figures[k].name);
      TLos los = Picture(page, FigurePlace(size, k));
      EXPECT_TRUE(figures[k].wins(los));
      for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r) {
          if (!Oznaceno(los[c][r])) continue;
          // Clears this one cell for the check; it is marked again afterwards, so each cell is
          // tried against the otherwise whole figure.
          los[c][r] = 1;
          EXPECT_FALSE(figures[k].wins(los)) << "column " << c << ", row " << r << " is lit and not needed";
          los[c][r] = Pricti + 1;
        }
    }
    // Faces count from 1, unlike the figures above. The die may light only the middle 3 by 3
    // cells, so the outer ring must stay blank.
    for (int face = 1; face <= 6; ++face) {
      const TLos los = Picture(page, FacePlace(size, face));
      EXPECT_EQ(StenaKostky(los), face);
      for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
          if (c == 1 || c == 5 || r == 1 || r == 5) {
            EXPECT_FALSE(Oznaceno(los[c][r])) << "face " << face << " outside the die";
          }
    }
  }
}

// Only 4 cards are printed from a set of 20, so the master sheet must take its tickets from the
// file and not from the printed count.
TEST(CardsSheets, MasterSheetHoldsEveryTicketOfTheSet) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 20);
  const std::string bytes = test::ReadWholeFile(tickets);
  const std::string pdf = MakeCards(dir, tickets, {"--master", "--figures", "--title", "Hala 3"});
  ASSERT_EQ(test::Pages(pdf), 3) << "the cards of 4 tickets, the figures, the master sheet";
  std::string text = "Hala 3\nSada " + test::SetIdOf(bytes) + ": všechny losy\n";
  for (int k = 0; k < 20; ++k) {
    text += "Los " + std::to_string(k + 1) + "\n";
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c)
        text += std::to_string(static_cast<uint8_t>(bytes[static_cast<size_t>(25 * k + 5 * c + r)])) + (c < 4 ? " " : "\n");
  }
  EXPECT_EQ(PageText(pdf, 3), text + "\f");
  // Each ticket's numbers in its own small grid.
  std::string previous;
  for (const test::Word& w : test::WordsOf(pdf)) {
    // exchange stores this word before the continue below can skip it, so previous is always the
    // word just before, and the number after "Los" is not taken for a cell.
    const bool ticket_number = std::exchange(previous, w.text) == "Los";
    // Higher than one cell above the first ticket's grid is the heading, whose "3" would otherwise
    // count as a ticket number.
    const bool head = w.y < MasterPlace(SizeOf(Paper::kA4), 1).grid_y - MasterPlace(SizeOf(Paper::kA4), 1).cell;  // "Hala 3"
    // WordsOf counts pages from 0, so 2 is the third page.
    if (w.page != 2 || head || ticket_number || w.text.find_first_not_of("0123456789") != std::string::npos) continue;
    int inside = 0;
    for (int k = 1; k <= 20; ++k) {
      const MiniCard m = MasterPlace(SizeOf(Paper::kA4), k);
      // Counts the grids that hold the word's centre. Exactly one is wanted: 0 is a number outside
      // every grid, 2 would mean grids that overlap.
      inside += w.x > m.grid_x && w.x < m.grid_x + 5 * m.cell && w.y > m.grid_y && w.y < m.grid_y + 5 * m.cell;
    }
    EXPECT_EQ(inside, 1) << w.text << " at " << w.x << "," << w.y;
  }
}

}  // namespace
}  // namespace tahlos
