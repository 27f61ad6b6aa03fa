#include <gtest/gtest.h>

#include "draw/globals.h"
#include "figures/kostka.h"
#include "losy.h"
#include "platform/graph.h"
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
