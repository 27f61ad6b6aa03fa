// Screenshots as paletted PNG files.
#include <filesystem>

#include "kernel_fixture.h"
#include "platform/record/png.h"

namespace tahlos::kerneltest {
namespace {

namespace fs = std::filesystem;

// Gives an empty directory under the test temp directory, removing what an earlier run left. Tests
// that count directory entries depend on that, and each caller needs its own name so that one test
// does not delete another's files.
fs::path FreshDir(const char* name) {
  fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST_F(KernelTest, PngHoldsTheFramebufferAndThePaletteInForce) {
  // Sixteen bars of 40 columns fill the 640 pixels exactly, so each palette index occurs in the
  // picture.
  for (int c = 0; c < 16; ++c) {
    k.SetFillStyle(SolidFill, c);
    k.Bar(c * 40, 0, c * 40 + 39, 479);
  }
  // A lone pixel in the last corner shows whether the final row and column are stored.
  k.PutPixel(639, 479, Yellow);
  // The palette changes after drawing, so the file must keep index 8 in its pixels and carry the
  // new colour, 255,170,0, in its palette.
  k.SetPaletteEntry(8, 38);
  const fs::path dir = FreshDir("tahlos-png");
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, k, &error)) << error;

  PalettedImage image;
  ASSERT_TRUE(ReadPng(path, &image, &error)) << error;
  EXPECT_EQ(image.width, kScreenW);
  EXPECT_EQ(image.height, kScreenH);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), k.Pixels()));
  ASSERT_EQ(image.palette.size(), 16u);
  const auto rgb = k.PaletteRgb();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image.palette[i].r, rgb[i].r) << i;
    EXPECT_EQ(image.palette[i].g, rgb[i].g) << i;
    EXPECT_EQ(image.palette[i].b, rgb[i].b) << i;
  }
  EXPECT_EQ(image.palette[8].r, 255);
  EXPECT_EQ(image.palette[8].g, 170);
  // Only the picture is left in the directory: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(KernelTest, PngIntoAMissingDirectoryFailsAndSaysWhy) {
  const fs::path dir = FreshDir("tahlos-png-missing");
  const std::string path = (dir / "no" / "such" / "shot.png").string();
  std::string error;
  EXPECT_FALSE(WritePng(path, k, &error));
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
  // WritePng must not create the missing directories or leave anything half written behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST_F(KernelTest, PngReplacesAnOlderPictureWhole) {
  const fs::path dir = FreshDir("tahlos-png-replace");
  const std::string path = (dir / "shot.png").string();
  // The error pointer may be left out, as here.
  ASSERT_TRUE(WritePng(path, k));
  k.SetFillStyle(SolidFill, Red);
  k.Bar(0, 0, 9, 9);
  ASSERT_TRUE(WritePng(path, k));
  PalettedImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.pixels[0], Red);
  // The bar covers columns 0 to 9, so pixel 10 of the first row is the first one beside it and
  // still black.
  EXPECT_EQ(image.pixels[10], 0);
}

// The file exists and can be opened, so the failure has to come from its contents, and a reason
// must be given.
TEST(Png, ReadingSomethingElseFails) {
  const fs::path dir = FreshDir("tahlos-png-bad");
  const std::string path = (dir / "bad.png").string();
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }
  PalettedImage image;
  std::string error;
  EXPECT_FALSE(ReadPng(path, &image, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tahlos::kerneltest
