// The finished main screen at the start pause, against a reviewed reference
// picture. On a mismatch the test writes NAME-Actual.png into the build tree;
// TAHLOS_UPDATE_REFS=1 rewrites the reference instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "platform/record/png.h"
#include "screen/cekej.h"
#include "screen/dzban.h"
#include "screen/komponenty.h"
#include "screen/pixels.h"
#include "screen/pozorovatel.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using namespace testing_screen;
namespace fs = std::filesystem;

fs::path Reference(const std::string& jmeno) {
  return fs::path(TAHLOS_SOURCE_DIR) / "tests" / "screen" / "ref" / (jmeno + ".png");
}

// Goes under the build tree, so a failed comparison leaves the reference in the source tree as it
// was.
fs::path Skutecny(const std::string& jmeno) {
  return fs::path(TAHLOS_BINARY_DIR) / "tests" / "screen" / "ref" / (jmeno + "-Actual.png");
}

// Compares the kernel's screen and palette with the reference picture.
void PorovnejSReferenci(const std::string& jmeno, const Kernel& k) {
  const fs::path ref = Reference(jmeno);
  const char* update = std::getenv("TAHLOS_UPDATE_REFS");
  // Only the exact value "1" rewrites the reference; with "0", for instance, the comparison still
  // runs. After a successful write the function returns without comparing anything.
  if (update != nullptr && std::string(update) == "1") {
    std::string chyba;
    ASSERT_TRUE(WritePng(ref.string(), k, &chyba)) << chyba;
    return;
  }
  PalettedImage obraz;
  std::string chyba;
  const bool precteno = ReadPng(ref.string(), &obraz, &chyba);
  std::string rozdil;
  if (!precteno) {
    rozdil = "no reference " + ref.string() + ": " + chyba;
  } else if (obraz.width != kScreenW || obraz.height != kScreenH) {
    rozdil = "reference is " + std::to_string(obraz.width) + "x" + std::to_string(obraz.height);
  } else {
    rozdil = Rozdil(obraz.pixels, Snimek(k.Pixels(), k.Pixels() + kScreenW * kScreenH));
    const auto paleta = k.PaletteRgb();
    // Pixels hold colour numbers, so equal pixels can still look different under another palette.
    // The loop runs only when the pixels matched and stops at the first difference. The size test
    // comes first in the condition, so a reference with just 8 entries reports entry 8 instead of
    // reading past the end.
    for (int i = 0; i < 16 && rozdil.empty(); ++i) {
      if (i >= static_cast<int>(obraz.palette.size()) || obraz.palette[i].r != paleta[i].r ||
          obraz.palette[i].g != paleta[i].g || obraz.palette[i].b != paleta[i].b)
        rozdil = "palette entry " + std::to_string(i) + " differs";
    }
  }
  if (rozdil.empty()) return;
  const fs::path skutecny = Skutecny(jmeno);
  fs::create_directories(skutecny.parent_path());
  WritePng(skutecny.string(), k);
  ADD_FAILURE() << jmeno << ": " << rozdil << "; the screen is in " << skutecny.string()
                << " (TAHLOS_UPDATE_REFS=1 makes it the reference)";
}

bool Je(const Rgb& c, uint8_t r, uint8_t g, uint8_t b) { return c.r == r && c.g == g && c.b == b; }

TEST(HlavniObrazovkaTest, MainScreenAtTheStartPause) {
  // The click at 200000 ms is what ends the pause, so all the drawing and the look at the screen
  // must happen before it.
  HeadlessShow show({.script = "at 200000 click right\n"});
  PocetLosu = 20;
  ZmenBarvu(8, 38);
  ZmenBarvu(2, 23);
  ZmenBarvu(13, 8);
  KresliDzban(100, 330);
  KresliKomponenty();
  InitScore();
  const uint32_t hotovo = show.now();
  // Drawing advances the show's clock. If it ran past 199000 ms, the picture taken then would not
  // be the finished screen, so the test stops here unless at least 9000 ms remain.
  ASSERT_LT(hotovo, 190000u);
  Pozorovatel pohled(show, {199000});
  CekejNeboZrychli(true, 10);
  // Shows that the click ended the wait, not the requested length of 10.
  EXPECT_GE(show.now(), 200000u);

  // The state recorded at 199000 ms is used because the live screen has moved on: once the wait
  // returns, the STOP sign is gone.
  const Kernel& pauza = pohled.Stav(0);
  const auto paleta = pauza.PaletteRgb();
  EXPECT_TRUE(Je(paleta[2], 170, 255, 170));  // pale green
  EXPECT_TRUE(Je(paleta[8], 255, 170, 0));    // orange
  EXPECT_TRUE(Je(paleta[13], 0, 0, 85));      // dark blue
  EXPECT_EQ(pauza.At(100, 395), Red);         // the STOP sign
  PorovnejSReferenci("hlavni_obrazovka", pauza);
}

}  // namespace
}  // namespace tahlos
