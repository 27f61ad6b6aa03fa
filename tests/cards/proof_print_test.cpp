// The proof printed on the cards: every card's QR code, read by zbarimg from
// the page as pdftoppm renders it, is its own card's page (the URL built here
// from the tickets file's bytes with sha256sum), and the set's id stands on
// every card, QR code or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cards/layout.h"
#include "cards/pdf_reading.h"
#include "cards/support.h"

namespace tahlos {
namespace {

// The codes zbarimg reads in an image, in any order.
std::vector<std::string> Decoded(const std::string& image) {
  test::RunOptions o;
  o.args = {"--raw", "-q", image};
  const test::RunResult r = test::RunProgram(test::OnPath("zbarimg"), o);
  std::vector<std::string> codes;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) codes.push_back(line);
  return codes;
}

// The square (x, y, side in points) of the page cut out with a white border, as a PPM.
void Cut(const test::Picture& page, double x, double y, double side, const std::string& path) {
  const int border = 12, from_x = static_cast<int>(page.scale * x) - border, from_y = static_cast<int>(page.scale * y) - border;
  const int n = static_cast<int>(page.scale * side) + 2 * border;
  std::string ppm = "P6 " + std::to_string(n) + " " + std::to_string(n) + " 255\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const Rgb c = page.Pixel(from_x + i, from_y + j);
      ppm += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
  test::WriteWholeFile(path, ppm);
}

TEST(CardsProof, EveryCardsQrCodeIsItsOwnPage) {
  struct Case {
    int per_page;
    const char* paper;
    const char* url;
  };
  const Case cases[] = {{4, "a4", "http://192.168.1.20:8080"}, {6, "letter", "https://bingo.example.org/hall/"},
                        {2, "a4", "http://10.0.0.7:80"}};
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 20);
  const std::string bytes = test::ReadWholeFile(tickets);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.per_page) + " a page on " + c.paper + ", " + c.url);
    test::RunOptions o;
    o.args = {tickets, "20", "cards.pdf", "--per-page", std::to_string(c.per_page), "--paper", c.paper};
    o.cwd = dir;
    o.env = test::CleanEnv();
    o.env.emplace_back("TAHLOS_WEB_URL", c.url);
    const test::RunResult r = test::RunProgram(test::CardsBinary(), o);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string base = c.url;
    while (base.ends_with('/')) base.pop_back();
    const Sheet sheet = SheetOf(std::string(c.paper) == "a4" ? Paper::kA4 : Paper::kLetter, c.per_page);
    const int pages = (20 + c.per_page - 1) / c.per_page;
    ASSERT_EQ(test::Pages(dir + "/cards.pdf"), pages);
    std::vector<std::string> whole_pages;
    for (int p = 1; p <= pages; ++p) {
      const test::Picture page = test::PageOf(dir + "/cards.pdf", dir, p, 200.0 / 72);
      for (const std::string& code : Decoded(dir + "/page.ppm")) whole_pages.push_back(code);
      for (int place = 0; place < c.per_page && (p - 1) * c.per_page + place < 20; ++place) {
        const int ticket = (p - 1) * c.per_page + place + 1;
        const CardLayout l = LayoutOf(sheet, place, true);
        Cut(page, l.qr_x, l.qr_y, l.qr_size, dir + "/qr.ppm");
        EXPECT_EQ(Decoded(dir + "/qr.ppm"), std::vector<std::string>{test::CardUrlOf(base, bytes, ticket)})
            << "ticket " << ticket;
      }
    }
    std::vector<std::string> all;
    for (int t = 1; t <= 20; ++t) all.push_back(test::CardUrlOf(base, bytes, t));
    std::sort(all.begin(), all.end());
    std::sort(whole_pages.begin(), whole_pages.end());
    EXPECT_EQ(whole_pages, all) << "the pages hold these codes and no other";
  }
}

// Without TAHLOS_WEB_URL no code, but the set's id all the same; a set of
// more tickets than are printed has the id of all of them.
TEST(CardsProof, TheSetsIdOnEveryCardWithOrWithoutQrCodes) {
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 20);
  const std::string set = test::SetIdOf(test::ReadWholeFile(tickets));
  for (const char* url : {static_cast<const char*>(nullptr), "http://h:1"}) {
    SCOPED_TRACE(url ? url : "no address");
    test::RunOptions o;
    o.args = {tickets, "5", "cards.pdf"};
    o.cwd = dir;
    o.env = test::CleanEnv();
    if (url) o.env.emplace_back("TAHLOS_WEB_URL", url);
    ASSERT_EQ(test::RunProgram(test::CardsBinary(), o).status, 0);
    int sets = 0;
    std::string previous;
    for (const test::Word& w : test::WordsOf(dir + "/cards.pdf")) {
      if (previous == "Sada") {
        EXPECT_EQ(w.text, set);
        ++sets;
      }
      previous = w.text;
    }
    EXPECT_EQ(sets, 5);
    test::PageOf(dir + "/cards.pdf", dir, 1, 200.0 / 72);
    EXPECT_EQ(Decoded(dir + "/page.ppm").size(), url ? 4u : 0u);
  }
}

}  // namespace
}  // namespace tahlos
