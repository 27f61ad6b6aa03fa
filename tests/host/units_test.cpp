/*
 * Plays scripted keys and mouse events into a headless show, and checks the cursor tables and the
 * sound cues. A HeadlessShow has to exist before the units are called, since it holds the script,
 * the clock and the list of cues. Delay moves that clock on, so a test steps past an event's time
 * before it looks at the mouse, and the cue records carry the clock's reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/crt.h"
#include "screen/zvuky.h"
#include "support/headless.h"
#include "units/cursors.h"
#include "units/mouse.h"
#include "units/universa.h"

namespace tahlos {
namespace {

TEST(ReadChar, UpperCaseOrScanCodeOneKeyPerCall) {
  HeadlessShow show({.script = "at 1 key a\nat 1 key f1\nat 1 key Z\nat 1 key 5\nat 1 key del\nat 1 key ctrl+q\n"});
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) {
    char ch = 0;
    ReadChar(ch);
    // The cast keeps a code above 127 from turning negative where char is signed.
    got.push_back(static_cast<uint8_t>(ch));
  }
  // F1 and Del arrive as the bare scan codes 59 and 83, with no zero before them, and Ctrl+Q as
  // 17.
  EXPECT_EQ(got, (std::vector<int>{'A', 59, 'Z', '5', 83, 17}));
  EXPECT_FALSE(KeyPressed());
}

TEST(Mouse, ButtonCodingAndPosition) {
  HeadlessShow show({.script = "at 10 move 123 45\nat 10 press left\nat 20 press right\nat 30 release left\n"});
  int16_t stisk = -1, x = -1, y = -1;
  ZjistiKurzor(stisk, x, y);
  EXPECT_EQ(stisk, 0);
  Delay(15);
  ZjistiKurzor(stisk, x, y);
  EXPECT_EQ(stisk, 1);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  Delay(10);
  // The clock stands at 15 + 10 = 25, past the right press at 20: left counts 1 and right 2, so
  // both held give 3. At 35 the left button is up and 2 remains.
  ZjistiKurzor(stisk, x, y);
  EXPECT_EQ(stisk, 3);
  Delay(10);
  ZjistiKurzor(stisk, x, y);
  EXPECT_EQ(stisk, 2);
}

TEST(Cursors, ArrowTipIsTheHotSpotPixel) {
  // With hot spot (0, 0) the arrow's tip must be drawn: the top-left pixel of
  // each arrow is not left transparent (screen bit 1, cursor bit 0).
  for (const TCursor* shape : {&CursorMySipka, &CursorWinSipka}) {
    // Words 0 to 15 are the screen mask and 16 to 31 the cursor mask; 0x8000 is a row's leftmost
    // pixel.
    bool screen_bit = (*shape)[0] & 0x8000;
    bool cursor_bit = (*shape)[16] & 0x8000;
    EXPECT_FALSE(screen_bit && !cursor_bit);
  }
  // Every cursor pixel lies where the screen mask lets the shape draw.
  for (const TCursor* shape : {&CursorTarget, &CursorKolicek, &CursorWinSipka, &CursorMySipka})
    for (int row = 0; row < 16; ++row) EXPECT_EQ((*shape)[row] & (*shape)[16 + row], 0) << row;
}

TEST(Cues, TicketNumberAnnouncementAndItsPause) {
  HeadlessShow show;
  Delay(10);
  LosCislo(7);
  LosCisloA();
  LosCislo(20);
  Potlesk();
  using Record = std::pair<uint32_t, std::string>;
  // The clock moves on by 50 after each number, 10 to 60 and 60 to 110, while the cues of one
  // announcement share a time.
  EXPECT_EQ(show.cue_records(), (std::vector<Record>{
                                    {10, "d:\\tp70\\sndLOSCISLO.WAV"},
                                    {10, "d:\\tp70\\snd7.WAV"},
                                    {60, "d:\\tp70\\snda.WAV"},
                                    {60, "d:\\tp70\\sndLOSCISLO.WAV"},
                                    {60, "d:\\tp70\\snd20.WAV"},
                                    {110, "d:\\tp70\\sndpotlesk.wav"},
                                }));
}

TEST(Cues, HrajTakesThePathAsGivenAndCostsNoTime) {
  HeadlessShow show;
  Hraj("d:\\tp70\\sndSmich.WAV");
  Hraj("d:\\tp70\\sndsmich.wav");
  EXPECT_EQ(show.cues(), (std::vector<std::string>{"d:\\tp70\\sndSmich.WAV", "d:\\tp70\\sndsmich.wav"}));
  EXPECT_EQ(show.now(), 0u);
}

}  // namespace
}  // namespace tahlos
