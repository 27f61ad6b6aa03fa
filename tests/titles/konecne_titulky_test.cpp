/*
 * Checks the closing credits: the list of cards, the drawing of one card and the timing of the
 * whole run. The timed tests use a HeadlessShow, whose virtual clock makes 1500 ms a card exact.
 * Detaching the work sink leaves only the waits on that clock; the last test keeps the sink and
 * expects a longer run. KonecneTitulky finishes by throwing Halt, so its tests catch or expect it.
 */
#include "titles/konecne_titulky.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "screen/zvuky.h"
#include "support/headless.h"
#include "titles/titulky.h"

namespace tahlos {
namespace {

std::string Cue(const std::string& name) { return std::string(Cesta) + name; }

TEST(KartyTitulku, OnePlayerCardPerTicketBetweenTheFixedCards) {
  const std::vector<std::string> pred = {"You have played", "Based on the show by", "C A S T"};
  const std::vector<std::string> po = {"Lottery cards made by", "Sound Effects by", "Visual Effects by",
                                       "Screenplay by", "Produced by", "Directed by", "Special thanks to",
                                       "Distributed by"};
  for (int16_t n : {1, 3, 20}) {
    SCOPED_TRACE(std::to_string(n) + " tickets");
    ResetGlobals();
    PocetLosu = n;
    const std::vector<Karta> karty = KartyTitulku();
    // Three cards lead, n players and eight fixed cards follow, then three more. For n = 3 that is
    // 17 cards: players at 3 to 5, "Lottery cards made by" at 6, "Good Bye !" at 16.
    ASSERT_EQ(karty.size(), static_cast<size_t>(14 + n));
    for (size_t i = 0; i < pred.size(); ++i) EXPECT_EQ(karty[i].a, pred[i]);
    for (int o = 1; o <= n; ++o) {
      EXPECT_EQ(karty[2 + o].a, "Player " + std::to_string(o));
      EXPECT_EQ(karty[2 + o].b, "");
    }
    for (size_t i = 0; i < po.size(); ++i) EXPECT_EQ(karty[3 + n + i].a, po[i]);
    EXPECT_EQ(karty[0].b, "VORKAN BINGO II");
    EXPECT_EQ(karty[2].b, "( In alphabetical order )");
    EXPECT_EQ(karty[3 + n + 7].b, "Velmark Games Entertainment");
    EXPECT_EQ(karty[12 + n].a, "Coming soon");
    EXPECT_EQ(karty[12 + n].b, "VORKAN BINGO III");
    EXPECT_EQ(karty[13 + n].a, "Good Bye !");
    EXPECT_EQ(karty[13 + n].b, "See you next year !");
    // The screenplay card joins the broadcaster and the author.
    EXPECT_EQ(karty[3 + n + 3].b, karty[1].b + " & " + karty[3 + n].b);
    // Also covers card 11 + n, which no check above looks at. The second line may be empty, as on
    // the player cards; the first may not.
    for (const Karta& k : karty) {
      EXPECT_FALSE(k.a.empty());
      EXPECT_LE(k.a.size(), 255u);
      EXPECT_LE(k.b.size(), 255u);
    }
  }
  // Keeps the ticket count from leaking into the next test.
  ResetGlobals();
}

// Distinct pixel values over the whole screen, background included; where they stand does not
// matter.
std::set<int> Barvy() {
  std::set<int> barvy;
  for (int i = 0; i < kScreenW * kScreenH; ++i) barvy.insert(Gr().Pixels()[i]);
  return barvy;
}

TEST(SubTitul, UpperLineInBlueShadesLowerLineInRedShadesEmptyShowsNothing) {
  HeadlessShow show;
  Gr().SetWorkSink(nullptr);
  SubTitul("Player 1", "");
  EXPECT_EQ(show.now(), 1500u);
  // The values 4, 12, 8 and 14 appear only once the second call has a lower line to draw.
  EXPECT_EQ(Barvy(), (std::set<int>{0, 1, 9, 3, 11}));
  SubTitul("Player 1", "Jakub");
  EXPECT_EQ(show.now(), 3000u);
  EXPECT_EQ(Barvy(), (std::set<int>{0, 1, 9, 3, 11, 4, 12, 8, 14}));
}

TEST(KonecneTitulky, RunsAtTheirPaceIgnoringInputAndEndWithStatusZero) {
  for (int16_t n : {1, 20}) {
    SCOPED_TRACE(std::to_string(n) + " tickets");
    HeadlessShow show({.script = "at 2000 key a\nat 4000 click left\nat 6000 click right\nat 9000 key ctrl+q\n"});
    Gr().SetWorkSink(nullptr);  // only the waits take time
    PocetLosu = n;
    // Stays -1 if no Halt comes, so a plain return fails the check too.
    int status = -1;
    try {
      KonecneTitulky();
    } catch (const Halt& h) {
      status = h.status;
    }
    EXPECT_EQ(status, 0);
    // One ticket gives 15 cards: 15 * 1500 + 5000 = 27500 ms, so all the scripted input falls
    // within the run.
    EXPECT_EQ(show.now(), static_cast<uint32_t>(1500 * (14 + n) + 5000));
    const auto zaznamy = show.cue_records();
    ASSERT_EQ(zaznamy.size(), 2u);
    EXPECT_EQ(zaznamy[0], (std::pair<uint32_t, std::string>{1500, Cue("konec.WAV")}));
    // For one ticket this is at 24500 ms.
    EXPECT_EQ(zaznamy[1], (std::pair<uint32_t, std::string>{show.now() - 3000, Cue("opravdu.WAV")}));
    // The typed keys are still waiting.
    EXPECT_TRUE(show.host().KeyPressed());
    // 'a' was typed first, so reading it here shows that the credits took no key from the queue.
    EXPECT_EQ(show.host().ReadKey(), 'a');
  }
}

TEST(KonecneTitulky, DrawingTimeComesOnTopOfThePace) {
  HeadlessShow show;
  PocetLosu = 2;
  EXPECT_THROW(KonecneTitulky(), Halt);
  // Two tickets make 16 cards, so the waits alone come to 29000 ms.
  EXPECT_GT(show.now(), 1500u * 16 + 5000);
  // The last card is left on the screen.
  EXPECT_TRUE(Barvy().contains(LightCyan));
  EXPECT_TRUE(Barvy().contains(Yellow));
}

}  // namespace
}  // namespace tahlos
