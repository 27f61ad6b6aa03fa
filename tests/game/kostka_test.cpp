#include <gtest/gtest.h>

#include <vector>

#include "base/globals.h"
#include "figures/detektory.h"
#include "figures/kostka.h"
#include "losy.h"
#include "platform/kernel/graph.h"
#include "screen/komponenty.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using test::Cues;
using test::Obrazek;

// The pip cell of a die face icon, or its centre cell for face 1.
int IconCell(int face, int cell) {
  const int x = 440 + (face - 1) * 30, y = 115;
  return Gr().At(x + ((cell - 1) % 5) * 5 + 2, y + ((cell - 1) / 5) * 5 + 2);
}

bool StripInk(int from_x, int to_x) {
  for (int y = 145; y <= 157; ++y) {
    for (int x = from_x; x <= to_x; ++x) {
      if (Gr().At(x, y) == Yellow) return true;
    }
  }
  return false;
}

class KostkaAward : public ::testing::Test {
 protected:
  void SetUp() override {
    show_ = std::make_unique<HeadlessShow>(ShowOptions{.auto_operator = true});
    KresliKomponenty();
    PocetLosu = 3;
    for (int t = 1; t <= 3; ++t) Losy[t] = test::PlatnyLos(t);
  }
  std::unique_ptr<HeadlessShow> show_;
};

TEST_F(KostkaAward, TwoFacesInOneDrawAreAnnouncedOnceAndPaidInTicketOrder) {
  Losy[1] = Obrazek("..... ..... ..X.. ..... .....", 1);
  Losy[3] = Obrazek("..... .X.X. ..... .X.X. .....", 3);
  Score[3] = -10000;
  ZvysScore(3);

  ZjistiKostku();

  EXPECT_EQ(show_->cues(),
            Cues({"POZOR.WAV", "KOSTKA.WAV", "LOSCISLO.WAV", "1.WAV", "HOZENO.WAV", "1.WAV", "potlesk.wav",
                  "LOSCISLO.WAV", "3.WAV", "HOZENO.WAV", "4.WAV", "potlesk.wav"}));
  EXPECT_EQ(Score[1], 50000);
  EXPECT_EQ(Score[2], 0);
  EXPECT_EQ(Score[3], 190000);
  EXPECT_TRUE(KostkaHozeno[1].test(1));
  EXPECT_TRUE(KostkaHozeno[3].test(4));
  EXPECT_EQ(KostkaHozeno[1].count() + KostkaHozeno[2].count() + KostkaHozeno[3].count(), 2u);
  // The dice sets no figure flag and asks for no extra stop.
  EXPECT_FALSE(Cekani);
  // Back at rest: frame, icons and strip.
  EXPECT_EQ(Gr().At(428, 60), LightGray);
  EXPECT_EQ(IconCell(1, 13), Green);
  EXPECT_EQ(IconCell(4, 7), Green);
  EXPECT_EQ(Gr().At(440 + 90, 115), LightGray);
  EXPECT_FALSE(StripInk(570, 600));
  // Erase, change, show: erasing the shown amount leaves the boxes clean.
  SmazScore(1);
  SmazScore(3);
  for (int y = 6; y < 45; ++y) {
    for (int x = 230; x <= 316; ++x) ASSERT_NE(Gr().At(x, y), White) << x << "," << y;
  }
}

TEST_F(KostkaAward, AFaceIsPaidOncePerTicketButANewFaceAgain) {
  Losy[2] = Obrazek("..... .X... ..... ...X. .....", 2);  // face 2
  ZjistiKostku();
  ZjistiKostku();  // the same face still showing
  EXPECT_EQ(Score[2], 100000);
  EXPECT_EQ(test::FigureCues(show_->cues()), Cues({"KOSTKA.WAV"}));

  Losy[2][3][3] = static_cast<uint8_t>(Losy[2][3][3] + Pricti);  // the centre: face 3
  ZjistiKostku();
  EXPECT_EQ(Score[2], 250000);
  Losy[2][4][2] = static_cast<uint8_t>(Losy[2][4][2] + Pricti);  // four cells, not the block corners
  ZjistiKostku();
  EXPECT_EQ(Score[2], 250000);
  EXPECT_EQ(test::FigureCues(show_->cues()), Cues({"KOSTKA.WAV", "KOSTKA.WAV"}));
}

TEST_F(KostkaAward, TheSameFaceOnTwoTicketsPaysBoth) {
  Losy[1] = Obrazek("..... .X.X. .X.X. .X.X. .....", 1);
  Losy[2] = Obrazek("..... .X.X. .X.X. .X.X. .....", 2);
  ZjistiKostku();
  EXPECT_EQ(Score[1], 300000);
  EXPECT_EQ(Score[2], 300000);
  EXPECT_EQ(IconCell(6, 12), Green);
}

TEST_F(KostkaAward, MoneySaturatesInsteadOfWrapping) {
  Losy[1] = Obrazek("..... .X.X. .X.X. .X.X. .....", 1);
  Score[1] = 2147483647 - 10;
  ZjistiKostku();
  EXPECT_EQ(Score[1], 2147483647);
}

TEST_F(KostkaAward, ElevenTwoDigitWinnersLeaveTheDiceBoxAsItWas) {
  // Tickets 10..20 alike (a set the tickets check accepts), all throwing face 1.
  PocetLosu = 20;
  for (int t = 1; t <= 20; ++t) Losy[t] = Obrazek(t >= 10 ? "..... ..... ..X.. ..... ....." : test::Prazdny, 1);
  const std::vector<uint8_t> before(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  ZjistiKostku();

  for (int t = 10; t <= 20; ++t) EXPECT_EQ(Score[t], 50000) << t;
  // The numbers went only into the strip's five cells, each inside its own
  // cell, and were erased again: the box, its strip and its dividers are
  // whole, and nothing beside the money board changed.
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const bool money_board = x >= 220 && x <= 425 && y <= 165;
      if (money_board) continue;
      ASSERT_EQ(Gr().At(x, y), before[y * kScreenW + x]) << "at " << x << "," << y;
    }
  }
}

TEST_F(KostkaAward, EveryTwoDigitWinnerStaysInsideItsStripCell) {
  PocetLosu = 20;
  for (int t = 1; t <= 20; ++t) Losy[t] = Obrazek(t >= 16 ? "..... ..... ..X.. ..... ....." : test::Prazdny, 1);
  // Written but not yet erased: what the audience sees during the stop.
  for (uint8_t poradi = 1; poradi <= 5; ++poradi) {
    for (uint8_t los = 1; los <= 20; ++los) {
      ClearDevice();
      KresliKomponenty();
      VyhravaLos(poradi, los, 0, 2);
      const int cell = 573 + (poradi - 1) * 10;
      bool ink = false;
      for (int y = 140; y <= 165; ++y) {
        for (int x = 560; x <= 639; ++x) {
          if (Gr().At(x, y) != Yellow) continue;
          ink = true;
          ASSERT_TRUE(x > cell && x < cell + 10 && y > 147 && y < 157)
              << int(los) << " in cell " << int(poradi) << " at " << x << "," << y;
        }
      }
      EXPECT_TRUE(ink) << int(los) << " in cell " << int(poradi);
    }
  }
}

TEST(KostkaStop, WaitsInThePausedStateUntilTheOperatorResumes) {
  HeadlessShow show(ShowOptions{.script = "at 8000 click right\n"});
  KresliKomponenty();
  PocetLosu = 1;
  Losy[1] = Obrazek("..... ..... ..X.. ..... .....", 1);
  ZjistiKostku();
  EXPECT_GE(show.now(), 8000u);
  EXPECT_EQ(Score[1], 50000);
}

}  // namespace
}  // namespace tahlos
