// The palette of EGA colour numbers and ZmenBarvu.
#include "kernel_fixture.h"
#include "screen/komponenty.h"

namespace tahlos::kerneltest {
namespace {

// The checks below are written as EXPECT_TRUE(a == b), because the comparison inside EXPECT_EQ
// would look for the operator beside Rgb and not find this one.
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(Palette, EgaColourNumbersDecodeToTwoBitsAChannel) {
  struct Case {
    int ega;
    Rgb rgb;
  };
  // Bits 1, 2 and 4 add 170 to blue, green and red; bits 8, 16 and 32 add 85 to the same channels.
  // So 20 = 16 + 4 gives red 170 and green 85, and 38 = 32 + 4 + 2 gives red 255 and green 170.
  const Case cases[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 170}},       {2, {0, 170, 0}},     {4, {170, 0, 0}},
      {7, {170, 170, 170}}, {8, {0, 0, 85}},        {20, {170, 85, 0}},   {23, {170, 255, 170}},
      {38, {255, 170, 0}},  {56, {85, 85, 85}},     {62, {255, 255, 85}}, {63, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    const Rgb got = Kernel::EgaToRgb(c.ega);
    EXPECT_TRUE(got == c.rgb) << c.ega << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
}

TEST(Palette, StartsAsTheStandardSixteenColours) {
  auto k = std::make_unique<Kernel>();
  // Entry 6 is 20 and not 6, which turns a dark yellow into brown; the bright half uses 56 to 63.
  const int standard[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(k->PaletteEntry(i), standard[i]) << i;
  EXPECT_TRUE(k->PaletteRgb()[Brown] == (Rgb{170, 85, 0}));
  EXPECT_TRUE(k->PaletteRgb()[White] == (Rgb{255, 255, 255}));
}

TEST(Palette, ZmenBarvuRecoloursWhatIsAlreadyDrawn) {
  // ZmenBarvu takes no kernel, so the test works on the shared one from Gr() and resets it before
  // and after to keep other tests independent.
  Kernel& k = Gr();
  k.Reset();
  k.SetColor(Green);
  k.Line(10, 10, 50, 10);
  const uint8_t drawn = k.At(30, 10);
  ASSERT_EQ(drawn, Green);
  EXPECT_TRUE(k.PaletteRgb()[drawn] == (Rgb{0, 170, 0}));
  k.dirty = false;

  ZmenBarvu(2, 23);
  ZmenBarvu(8, 38);
  ZmenBarvu(13, 8);
  EXPECT_TRUE(k.dirty);
  EXPECT_EQ(k.At(30, 10), Green) << "the framebuffer keeps its indices";
  EXPECT_TRUE(k.PaletteRgb()[drawn] == (Rgb{170, 255, 170})) << "pale green";
  EXPECT_TRUE(k.PaletteRgb()[DarkGray] == (Rgb{255, 170, 0})) << "orange";
  EXPECT_TRUE(k.PaletteRgb()[LightMagenta] == (Rgb{0, 0, 85})) << "dark blue";
  EXPECT_EQ(k.PaletteEntry(Red), 4) << "other entries stay";
  k.Reset();
}

}  // namespace
}  // namespace tahlos::kerneltest
