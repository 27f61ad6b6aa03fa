/*
 * Checks the automatic operator, which stands in for the person at the mouse and keyboard during
 * headless runs. While the cursor is hidden it right-clicks to end waits and now and then presses
 * space; while the cursor is shown it moves to a bell and clicks left. The tests poll the way the
 * program does and measure its reactions on the virtual clock, so time limits allow for the length
 * of a polling step. If an expected action never comes, the show's timeout ends the loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/input/operator.h"
#include "support/headless.h"
#include "units/mouse.h"

namespace tahlos {
namespace {

// The pacing wait's way of waiting for the operator: poll until a button.
uint32_t WaitForButtons(HeadlessShow& show, int16_t wanted, int16_t& x, int16_t& y) {
  int16_t stisk = 0;
  do {
    Delay(10);
    ZjistiKurzor(stisk, x, y);
  } while (stisk != wanted);
  return show.now();
}

TEST(AutoOperator, RightClickEndsAWaitLoop) {
  HeadlessShow show({.seed = 42, .auto_operator = true, .timeout_ms = 10000});
  int16_t x = 0, y = 0;
  uint32_t first = WaitForButtons(show, 2, x, y);
  EXPECT_GE(first, 500u);
  EXPECT_LE(first, 900u);
  uint32_t released = WaitForButtons(show, 0, x, y);
  EXPECT_GE(released - first, 40u);  // held for the click's 50 ms
  EXPECT_LE(released - first, 60u);
  uint32_t second = WaitForButtons(show, 2, x, y);
  // Measured from press to press, so the 50 ms the button was held is included.
  EXPECT_GE(second - first, 500u);
  EXPECT_LE(second - first, 900u);
}

// Without a delay, only the cost of each poll moves the clock towards the operator's click.
TEST(AutoOperator, RightClickEndsALoopThatPollsWithoutDelay) {
  HeadlessShow show({.seed = 7, .auto_operator = true, .timeout_ms = 10000});
  int16_t stisk = 0, x = 0, y = 0;
  do ZjistiKurzor(stisk, x, y);
  while (stisk != 2);
  EXPECT_LE(show.now(), 900u);
}

TEST(AutoOperator, PressesSpaceNowAndThen) {
  HeadlessShow show({.seed = 3, .auto_operator = true, .timeout_ms = 10000});
  while (!KeyPressed()) Delay(10);
  EXPECT_GE(show.now(), 1200u);
  // The extra 10 ms allows for the polling step.
  EXPECT_LE(show.now(), 1810u);
  EXPECT_EQ(ReadKey(), ' ');
}

// The cursor as the duel sets it: within the duel's field, on bell 1.
void EnterTheDuel() {
  // The range comes before the position, because a position is clamped to the range in force.
  // Showing the cursor comes last, since that turns the operator to the bells.
  DefRozsahX(facts::kDuelLeft, facts::kDuelRight);
  DefRozsahY(facts::kDuelTop, facts::kDuelBottom);
  NastavKurzor(facts::BellScreenX(1), facts::kBellScreenY);
  ZobrazKurzor();
}

TEST(AutoOperator, WithTheCursorShownItClicksLeftOnABell) {
  HeadlessShow show({.seed = 11, .auto_operator = true, .timeout_ms = 60000});
  EnterTheDuel();
  std::set<int> bells;
  int16_t stisk = 0, x = 0, y = 0, last_x = facts::BellScreenX(1), last_y = facts::kBellScreenY;
  uint32_t moved_at = 0;
  // Runs until six different places have been clicked. The set ignores repeated clicks and the
  // several polls that see one press.
  while (bells.size() < 6) {
    Delay(5);
    ZjistiKurzor(stisk, x, y);
    EXPECT_NE(stisk & 2, 2) << "no right clicks while the cursor is shown";
    if (x != last_x || y != last_y) moved_at = show.now();
    if (stisk == 1) {
      // The new position was seen before the press.
      EXPECT_EQ(x, last_x);
      EXPECT_EQ(y, last_y);
      EXPECT_GE(show.now() - moved_at, 190u);
      EXPECT_EQ(y, facts::kBellScreenY);
      bells.insert(x);
    }
    last_x = x;
    last_y = y;
  }
  // Each bell's centre; the last lies past the field's edge, where the cursor stops.
  std::set<int> centres;
  for (int k = 1; k <= facts::kMostBells; ++k) centres.insert(std::min(facts::BellScreenX(k), facts::kDuelRight));
  EXPECT_EQ(bells, centres);
}

TEST(AutoOperator, ClicksAfterEveryMoveThoughTheCursorHidesToRedraw) {
  // As the duel does: a new position redraws its frame with the cursor hidden.
  HeadlessShow show({.seed = 13, .auto_operator = true, .timeout_ms = 60000});
  EnterTheDuel();
  int16_t stisk = 0, x = facts::BellScreenX(1), y = facts::kBellScreenY, last_x = x;
  uint32_t moved_at = 0;
  int moves = 0, clicks = 0;
  bool pressed = false;
  while (clicks < 20) {
    Delay(5);
    ZjistiKurzor(stisk, x, y);
    ASSERT_EQ(stisk & 2, 0) << "a right click in the duel at " << show.now();
    if (x != last_x) {
      // Every earlier move must have had its click by now, so hiding the cursor for a redraw may
      // not make the operator forget a click it owes.
      ASSERT_EQ(moves, clicks) << "a move at " << show.now() << " before the last one's click";
      ++moves;
      moved_at = show.now();
      ZhasniKurzor();
      Delay(3);
      ZobrazKurzor();
      last_x = x;
    }
    // Counts a press once, at the first poll that sees it, though it is held over several 5 ms
    // steps.
    if (stisk == 1 && !pressed) {
      if (moves == clicks) continue;  // a click on the bell it already stood on
      ++clicks;
      EXPECT_GE(show.now() - moved_at, 195u);
      EXPECT_LE(show.now() - moved_at, 215u);
    }
    pressed = stisk == 1;
  }
}

// The twenty short hidings add up to 6000 ms without a right click, so only unbroken hiding may
// count. The click comes about 700 ms after the last hide.
TEST(AutoOperator, RightClicksOnlyOnceTheCursorStaysHidden) {
  HeadlessShow show({.seed = 17, .auto_operator = true, .timeout_ms = 60000});
  ZobrazKurzor();
  int16_t stisk = 0, x = 0, y = 0;
  // Hidden for 300 ms at a time (a bell opening), shown for 100 ms between.
  for (int round = 0; round < 20; ++round) {
    ZhasniKurzor();
    for (int i = 0; i < 30; ++i) {
      Delay(10);
      ZjistiKurzor(stisk, x, y);
      ASSERT_EQ(stisk & 2, 0) << "round " << round;
    }
    ZobrazKurzor();
    Delay(100);
  }
  ZhasniKurzor();
  const uint32_t hidden_at = show.now();
  do {
    Delay(10);
    ZjistiKurzor(stisk, x, y);
  } while (stisk != 2);
  EXPECT_GE(show.now() - hidden_at, 690u);
  EXPECT_LE(show.now() - hidden_at, 720u);
}

// Each run builds its own show, so nothing but the seed can make two runs differ.
TEST(AutoOperator, SameSeedSameRun) {
  auto run = [](uint64_t seed) {
    HeadlessShow show({.seed = seed, .auto_operator = true, .timeout_ms = 20000});
    std::vector<uint32_t> events;
    int16_t stisk = 0, x = 0, y = 0;
    while (show.now() < 10000) {
      Delay(1);
      ZjistiKurzor(stisk, x, y);
      // Packs time and kind into one number: a right button seen at 600 gives 600 * 4 + 2 = 2402,
      // and a space at that time 2403. A held button adds an entry at each poll, so its length is
      // compared too.
      if (stisk) events.push_back(show.now() * 4 + static_cast<uint32_t>(stisk));
      while (KeyPressed()) {
        EXPECT_EQ(ReadKey(), ' ');
        events.push_back(show.now() * 4 + 3);
      }
    }
    return events;
  };
  std::vector<uint32_t> a = run(100), b = run(100), c = run(101);
  EXPECT_GT(a.size(), 10u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(AutoOperator, DoesNothingBeforeGraphics) {
  HeadlessShow show({.seed = 5, .auto_operator = true, .timeout_ms = 10000, .graphics = false});
  int16_t stisk = 0, x = 0, y = 0;
  // Three seconds of polling, well beyond the 900 ms within which a first right click comes once
  // graphics are on.
  for (int i = 0; i < 300; ++i) {
    Delay(10);
    ZjistiKurzor(stisk, x, y);
    ASSERT_EQ(stisk, 0);
  }
}

}  // namespace
}  // namespace tahlos
