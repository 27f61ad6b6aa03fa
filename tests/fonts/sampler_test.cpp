// Writes a picture of the fonts (fonts-sampler.png in the build tree) for a
// person to look at, and checks that it was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fonts/ink.h"
#include "platform/png.h"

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
  Sample(*k, TSCRFont, 5, LightGreen, 4, 290, "Jakuba Lenora \xA0\xD8\xA1");
  Sample(*k, TSCRFont, 8, LightRed, 4, 340, "Velmark");
  Sample(*k, LCOMFont, 10, LightMagenta, 300, 340, "\xB5\xD8\xA5\x88\xD1");
  Sample(*k, SmallFont, 10, Yellow, 4, 420, "\xE6\xD4\x9C\x95\x96\x80\x87\x8A\x99\xBD");

  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/fonts-sampler.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, *k, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
}  // namespace tahlos
