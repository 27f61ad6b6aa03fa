// Writes a picture of the fonts (fonts-sampler.png in the build tree) for a
// person to look at, and checks that it was written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "fonts/ink.h"
#include "platform/record/png.h"

namespace tahlos {
namespace {

void Sample(Kernel& k, int font, int size, int color, int x, int y, std::string_view text) {
  k.SetColor(color);
  k.SetTextStyle(font, HorizDir, size);
  k.OutTextXY(x, y, text);
}

TEST(Sampler, WritesThePictureOfTheFonts) {
  auto k = fonttest::FreshKernel();
  k->SetTextJustify(LeftText, TopText);
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  for (int row = 0; row < 4; ++row) {
    Sample(*k, DefaultFont, 1, White, 4, 4 + 10 * row, std::string_view(all).substr(row * 64, 64));
  }
  Sample(*k, DefaultFont, 2, Yellow, 4, 46, "Los cislo \x1b 12 \xD8\xE7\x9F\xFD\xA7\x85");
  Sample(*k, SmallFont, 0, LightCyan, 4, 66, "0123456789 BANKROT 2x ZNOVU BONUS 45.000 -250000");
  Sample(*k, SmallFont, 5, White, 4, 80, "Opravdu chcete skoncit? ( 'a' = ano, 'n' = ne )");
  Sample(*k, LCOMFont, 1, LightGreen, 4, 100, "JEDNA LINIE  CTYRI ROHY  CENTROVANY  HRACI KOSTKA");
  Sample(*k, LCOMFont, 2, LightGray, 4, 116, "1 2 3 4 5 6  Soutezi los cislo 12");
  Sample(*k, LCOMFont, 3, White, 4, 136, "STOP 20 Hello");
  Sample(*k, LCOMFont, 4, LightCyan, 4, 160, "Based on the show by");
  Sample(*k, LCOMFont, 5, Yellow, 4, 196, "uv\xA0" "d\xA1 z\xA0" "bavnou hru \xB7\xE6\xAC\xFC\xA6\xDE");
  Sample(*k, TSCRFont, 1, White, 4, 240, "Soutezi los cislo 12 a 7");
  Sample(*k, TSCRFont, 2, LightGreen, 300, 240, "v");
  Sample(*k, TSCRFont, 3, White, 4, 262, "1 22 100 Tahu");
  Sample(*k, TSCRFont, 5, LightGreen, 4, 290, "Milose Kracika \xA0\xD8\xA1");
  Sample(*k, TSCRFont, 8, LightRed, 4, 340, "Velmark");
  Sample(*k, LCOMFont, 10, LightMagenta, 300, 340, "\xB5\xD8\xA5\x88\xD1");
  Sample(*k, SmallFont, 10, Yellow, 4, 420, "\xE6\xD4\x9C\x95\x96\x80\x87\x8A\x99\xBD");

  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/fonts-sampler.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, *k, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

// The stroked texts where the show puts them, with the lines around them.
TEST(Sampler, WritesThePictureOfTextsInPlace) {
  auto k = fonttest::FreshKernel();
  // Wheel of fortune.
  const char* labels[] = {"45.000", "2x", "15.000", "BANKROT", "60.000", "BONUS", "30.000", "ZNOVU"};
  const int insets[] = {15, 15, 20, 22, 15, 15, 15, 15};
  auto polar = [](double a, double r) {
    const double rad = a * 3.14159265358979 / 180.0;
    return std::pair<int, int>{int(std::lround(std::sin(rad) * r)) + 140,
                               int(std::lround(std::cos(rad) * r)) + 160};
  };
  k->SetViewPort(280, 180, 560, 470, true);
  k->SetColor(LightGray);
  k->Circle(140, 160, 125);
  k->Circle(140, 160, 105);
  for (int i = 0; i < 16; ++i) {
    auto [x, y] = polar(22.5 * i, 125);
    k->Line(140, 160, x, y);
  }
  k->SetTextStyle(SmallFont, HorizDir, 0);
  k->SetTextJustify(CenterText, CenterText);
  for (int o = 1; o <= 8; ++o) {
    k->SetColor(o % 2 ? Yellow : LightCyan);
    for (int sector : {o, o + 8}) {
      auto [x, y] = polar(22.5 * sector + 11.25, 105 - insets[o - 1]);
      k->OutTextXY(x, y, labels[o - 1]);
    }
  }
  k->SetColor(White);
  k->SetTextStyle(LCOMFont, HorizDir, 1);
  k->OutTextXY(140, 15, "Soutezi los cislo 17");
  k->SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  // Draw-number box, STOP sign, waiting ring.
  k->SetLineStyle(SolidLn, 0, ThickWidth);
  k->SetColor(Brown);
  k->Rectangle(160, 240, 200, 280);
  k->SetColor(White);
  k->SetTextStyle(TSCRFont, HorizDir, 3);
  k->OutTextXY(180, 260, "100");
  k->SetColor(LightRed);
  const int oct[][2] = {{85, 384}, {115, 384}, {136, 405}, {136, 435}, {115, 456}, {85, 456}, {64, 435}, {64, 405}};
  for (int e = 0; e < 8; ++e) k->Line(oct[e][0], oct[e][1], oct[(e + 1) % 8][0], oct[(e + 1) % 8][1]);
  k->SetColor(White);
  k->SetTextStyle(LCOMFont, HorizDir, 3);
  k->OutTextXY(102, 415, "STOP");
  k->SetColor(Green);
  k->Circle(598, 356, 20);
  k->SetColor(Yellow);
  k->OutTextXY(598, 351, "18");
  // Money board row and a figure name.
  k->SetLineStyle(SolidLn, 0, NormWidth);
  k->SetColor(Brown);
  for (int b = 0; b < 8; ++b) {
    const int x = 230 + 10 * b + 3 * (b >= 2) + 3 * (b >= 5);
    k->Rectangle(x, 5, x + 10, 15);
  }
  k->SetTextStyle(SmallFont, HorizDir, 0);
  k->SetTextJustify(LeftText, CenterText);
  k->SetColor(Yellow);
  k->OutTextXY(215, 8, " 1");
  k->SetColor(White);
  const char* digits = "-1250000";
  const int xs[] = {233, 243, 256, 266, 276, 289, 299, 309};
  for (int i = 0; i < 8; ++i) k->OutTextXY(xs[i], 9, std::string_view(digits + i, 1));
  k->SetColor(LightGray);
  k->Rectangle(220, 170, 420, 240);
  k->SetColor(Green);
  k->SetTextStyle(LCOMFont, HorizDir, 1);
  k->OutTextXY(292, 185, "JEDNA LINIE");
  // Quit dialog.
  k->SetColor(DarkGray);
  k->Rectangle(319, 19, 521, 231);
  k->SetViewPort(320, 20, 520, 230, true);
  k->SetTextStyle(SmallFont, HorizDir, 5);
  k->SetTextJustify(CenterText, CenterText);
  const char* lines[] = {"Opravdu chcete skoncit?", "( 'a' = ano, 'n' = ne )", "Pozor! Pokud ano,",
                         "tato hra se uz nikdy", "nebude moci opakovat!", "( Tazena cisla budou v",
                         "jinem poradi )"};
  const int ys[] = {20, 55, 80, 105, 130, 155, 180};
  for (int i = 0; i < 7; ++i) {
    k->SetColor(i < 2 ? Yellow : White);
    k->OutTextXY(100, ys[i], lines[i]);
  }
  k->SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);

  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/fonts-in-place.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, *k, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace tahlos
