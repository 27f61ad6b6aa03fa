#include "screen/cekej.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/globals.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/host_base.h"
#include "screen/dzban.h"
#include "screen/pixels.h"
#include "screen/pozorovatel.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using namespace testing_screen;

ShowOptions Skript(std::string script) {
  ShowOptions o;
  o.script = std::move(script);
  o.timeout_ms = 600000;
  return o;
}

// A wait of n steps with no button and no drawing: each step one mouse poll
// and 10 ms.
uint64_t KrokyUs(uint64_t n) { return n * (10'000 + HostBase::kPollCostNs / 1000); }

TEST(CekejTest, ZeroWaitIsOneStep) {
  HeadlessShow show;
  const uint64_t pred = show.host().ClockUs();
  CekejNeboZrychli(false, 0);
  EXPECT_EQ(show.host().ClockUs() - pred, KrokyUs(1));
}

TEST(CekejTest, SecondWaitIsHundredSteps) {
  HeadlessShow show;
  const uint64_t pred = show.host().ClockUs();
  CekejNeboZrychli(false, 1000);
  EXPECT_EQ(show.host().ClockUs() - pred, KrokyUs(100));
  // Nothing drawn: no pause happened.
  EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 0);
}

// The STOP sign during a wait: never drawn, drawn and taken away at once
// (a button already down), or standing at the moment looked at.
enum class Sign { Never, Flashes, Stands };

// A wait driven by the buttons: when it ends, the sign, the pace it leaves,
// and a clear screen after it.
struct ButtonWait {
  const char* name;
  const char* script;
  bool stuj;
  uint16_t jak_dlouho;
  uint32_t ends_from, ends_before;  // the clock when the wait returns, ms
  uint32_t look_at;                 // when to look at the sign's place, ms
  Sign sign;
  uint16_t pace_after;
};

void PrintTo(const ButtonWait& c, std::ostream* os) { *os << c.name; }

class CekejButtons : public ::testing::TestWithParam<ButtonWait> {};

TEST_P(CekejButtons, EndsOnTimeWithTheSignOnlyWhilePaused) {
  const ButtonWait& c = GetParam();
  HeadlessShow show(Skript(c.script));
  Pozorovatel pohled(show, {c.look_at});
  CekejNeboZrychli(c.stuj, c.jak_dlouho);
  EXPECT_GE(show.now(), c.ends_from);
  EXPECT_LT(show.now(), c.ends_before);
  if (c.sign == Sign::Stands) {
    EXPECT_EQ(pohled.At(0, 100, 395), Red);
    EXPECT_EQ(pohled.At(0, 85, 384), LightRed);
    EXPECT_EQ(pohled.At(0, 136, 420), LightRed);
  } else {
    EXPECT_EQ(pohled.At(0, 100, 395), Black);
  }
  if (c.sign == Sign::Never) {
    EXPECT_EQ(Gr().Work().ops, 0u);
  } else {
    EXPECT_GT(Gr().Work().ops, 0u);
  }
  EXPECT_EQ(DelayTime, c.pace_after);
  // The sign, if it came, has gone again.
  EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, CekejButtons,
    ::testing::Values(
        // Paused at 100 ms, resumed by the middle button at 3000 ms (a press
        // that neither ends the wait nor starts a new pause): about 100 ms
        // were counted before the pause, the remaining 900 after it.
        ButtonWait{"LeftClickPausesAndTheCountdownStandsStill", "at 100 click left\nat 3000 click middle\n",
                   false, 1000, 3000 + 880, 3000 + 1000, 1500, Sign::Stands, 1000},
        // A key in the pause raises the pace; the right button ends it.
        ButtonWait{"PauseShowsTheStopSignUntilAButton", "at 500 key +\nat 800 click right\n", true, 10000, 800,
                   1000, 400, Sign::Stands, 1250},
        // Ends when the button is let go, 50 ms after the press.
        ButtonWait{"RightClickEndsTheWait", "at 200 click right\n", false, 10000, 250, 300, 225, Sign::Never,
                   1000},
        ButtonWait{"PausedWaitWithTheRightButtonHeldEndsOnRelease", "at 0 press right\nat 700 release right\n",
                   true, 10000, 700, 800, 400, Sign::Flashes, 1000}),
    [](const ::testing::TestParamInfo<ButtonWait>& wait) { return std::string(wait.param.name); });

TEST(CekejTest, KeysOutsideAPauseWaitForTheNextOne) {
  HeadlessShow show(Skript("at 0 key +\nat 1 key +\nat 3000 click right\n"));
  CekejNeboZrychli(false, 500);
  EXPECT_EQ(DelayTime, 1000);
  EXPECT_TRUE(KeyPressed());
  CekejNeboZrychli(true, 10);
  EXPECT_EQ(DelayTime, 1500);
  EXPECT_FALSE(KeyPressed());
}

TEST(CekejTest, PaceStepsAndStaysInItsRange) {
  struct Pripad {
    uint16_t od;
    std::string klavesy;
    uint16_t vysledek;
  };
  const Pripad pripady[] = {
      {1000, "+", 1250},    {1000, "----", 0},  {1000, "-----", 0},  {0, "-+", 250},
      {100, "-", 0},        {65250, "+", 65500}, {65500, "+", 65500}, {65400, "+", 65400},
      {65500, "+-", 65250},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(::testing::Message() << p.od << " " << p.klavesy);
    std::string skript;
    int t = 100;
    for (char k : p.klavesy) skript += "at " + std::to_string(t += 20) + " key " + k + "\n";
    skript += "at " + std::to_string(t + 200) + " click right\n";
    HeadlessShow show(Skript(skript));
    DelayTime = p.od;
    CekejNeboZrychli(true, 10);
    EXPECT_EQ(DelayTime, p.vysledek);
  }
}

// A ticket key opens the view, which then swallows the next key: a "+" typed
// after it raises the pace only when no view was opened.
TEST(CekejTest, TicketKeysOpenOnlyTicketsInPlay) {
  struct Pripad {
    int16_t losu;
    std::string klavesa;
    bool otevre;
  };
  const Pripad pripady[] = {
      {2, "3", false},  {3, "3", true},   {1, "1", true},   {9, "9", true},   {10, ":", true},
      {9, ":", false},  {20, "D", true},  {19, "D", false}, {11, "f1", true}, {10, "f1", false},
      {20, "0", false}, {20, "E", false}, {20, "ctrl+a", false},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(::testing::Message() << p.losu << " tickets, key " << p.klavesa);
    HeadlessShow show(Skript("at 50 key " + p.klavesa + "\nat 100 key +\nat 400 click right\n"));
    PocetLosu = p.losu;
    CekejNeboZrychli(true, 10);
    EXPECT_EQ(DelayTime, p.otevre ? 1000 : 1250);
    EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 0);
  }
}

class QuitTest : public ::testing::Test {
 protected:
  static void Scena() {
    KresliDzban(100, 330);
    KresliKouli(420, 320, 2, 25, 77, 'G');
    SetColor(Cyan);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(300, 200, 540, 450);
  }
};

TEST_F(QuitTest, YesEndsTheProgramOnAClearScreen) {
  for (const char* klavesa : {"a", "A"}) {
    SCOPED_TRACE(klavesa);
    HeadlessShow show(Skript(std::string("at 100 key ") + klavesa + "\n"));
    Scena();
    try {
      DoYouWantToQuit();
      ADD_FAILURE() << "the dialog returned";
    } catch (const Halt& h) {
      EXPECT_EQ(h.status, 0);
    }
    EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 0);
  }
}

TEST_F(QuitTest, OtherKeysCloseTheDialogAndRestoreTheScreen) {
  for (const char* klavesa : {"n", "N", "esc", "enter", "f1", "alt+a", "up"}) {
    SCOPED_TRACE(klavesa);
    HeadlessShow show(Skript(std::string("at 100 key ") + klavesa + "\n"));
    Scena();
    const Snimek pred = Snimej();
    DoYouWantToQuit();
    EXPECT_GE(show.now(), 100u);
    EXPECT_EQ(Rozdil(Snimej(), pred), "");
    // An extended key is read whole: nothing is left in the buffer.
    EXPECT_FALSE(KeyPressed());
  }
}

TEST_F(QuitTest, DialogShowsAThinFrameAndItsTexts) {
  HeadlessShow show(Skript("at 9000 key n\n"));
  Scena();
  const Snimek pred = Snimej();
  Pozorovatel pohled(show, {8900});
  DoYouWantToQuit();
  const Snimek dialog = pohled.Obrazovka(0);
  auto at = [&](int x, int y) { return dialog[y * kScreenW + x]; };
  // A thin frame in colour 8 just outside the inner rectangle, black around it.
  for (int x = 319; x <= 521; ++x) {
    EXPECT_EQ(at(x, 219), DarkGray) << x;
    EXPECT_EQ(at(x, 431), DarkGray) << x;
    EXPECT_EQ(at(x, 218), Black) << x;
  }
  for (int y = 219; y <= 431; ++y) {
    EXPECT_EQ(at(319, y), DarkGray) << y;
    EXPECT_EQ(at(521, y), DarkGray) << y;
    EXPECT_EQ(at(317, y), Black) << y;
  }
  int zlute = 0, bile = 0, jine = 0;
  for (int y = 220; y <= 430; ++y)
    for (int x = 320; x <= 520; ++x) {
      const int c = at(x, y);
      if (c == Yellow) {
        ++zlute;
        EXPECT_LT(y, 220 + 70) << "yellow only in the question";
      } else if (c == White) {
        ++bile;
        EXPECT_GT(y, 220 + 65) << "white only in the warning";
      } else if (c != Black) {
        ++jine;
      }
    }
  EXPECT_GT(zlute, 100);
  EXPECT_GT(bile, 200);
  EXPECT_EQ(jine, 0);
  // Outside the saved rectangle nothing changed.
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (x < 316 || x > 524 || y < 216 || y > 434) {
        ASSERT_EQ(at(x, y), pred[y * kScreenW + x]) << x << "," << y;
      }
}

TEST(CekejTest, CtrlQInThePauseAsksAndYesQuits) {
  HeadlessShow show(Skript("at 100 key ctrl+q\nat 300 key a\n"));
  KresliDzban(100, 330);
  try {
    CekejNeboZrychli(true, 10);
    ADD_FAILURE() << "the wait returned";
  } catch (const Halt& h) {
    EXPECT_EQ(h.status, 0);
  }
  EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 0);
}

TEST(CekejTest, CtrlQAndNoGoesBackToThePause) {
  HeadlessShow show(Skript("at 100 key ctrl+q\nat 300 key n\nat 400 key +\nat 600 click right\n"));
  KresliDzban(100, 330);
  CekejNeboZrychli(true, 10);
  EXPECT_GE(show.now(), 600u);
  EXPECT_EQ(DelayTime, 1250);
}

TEST(StopTest, SignIsARedOctagonWithLightRedBorder) {
  Gr().Reset();
  Stop(true);
  const int rohy[8][2] = {{85, 384}, {115, 384}, {136, 405}, {136, 435},
                          {115, 456}, {85, 456},  {64, 435},  {64, 405}};
  for (const auto& r : rohy) EXPECT_EQ(Gr().At(r[0], r[1]), LightRed) << r[0] << "," << r[1];
  EXPECT_EQ(Gr().At(100, 384), LightRed);
  EXPECT_EQ(Gr().At(136, 420), LightRed);
  EXPECT_EQ(Gr().At(75, 394), LightRed);  // on the upper left diagonal
  // Red inside, white letters, nothing outside the octagon's corners.
  EXPECT_EQ(Gr().At(100, 395), Red);
  EXPECT_EQ(Gr().At(70, 420), Red);
  EXPECT_GT(PocetBarvy(70, 400, 134, 430, White), 40);
  EXPECT_EQ(Gr().At(66, 386), Black);
  EXPECT_EQ(Gr().At(134, 454), Black);
  const Obdelnik r = Rozsah();
  EXPECT_GE(r.x1, 62);
  EXPECT_LE(r.x2, 138);
  EXPECT_GE(r.y1, 382);
  EXPECT_LE(r.y2, 458);
}

TEST(StopTest, RemovingTheSignClearsItsSquare) {
  Gr().Reset();
  KresliDzban(100, 330);
  Stop(true);
  Stop(false);
  EXPECT_EQ(PocetNenulovych(62, 382, 138, 458), 0);
  // Around the square the drum is untouched.
  EXPECT_EQ(Gr().At(100, 473), LightGray);
  EXPECT_EQ(Gr().At(60, 360 - 30), LightGray);
}

}  // namespace
}  // namespace tahlos
