/*
 * Checks the draws of Random, which depend on the seed set by RandSeed or Randomize and on the
 * draws made since. Each test therefore seeds first and draws afterwards. Randomize takes its seed
 * from the current host's clock, so its test runs inside a HeadlessShow.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/host/crt.h"
#include "platform/host/random.h"
#include "support/headless.h"

namespace tahlos {
namespace {

std::vector<int> Draws(int n, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(Random(n));
  return out;
}

TEST(Random, StaysInRange) {
  RandSeed(9);
  for (int n : {1, 2, 3, 5, 20, 100, 1000, 2147483647}) {
    for (int i = 0; i < 2000; ++i) {
      int r = Random(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LT(r, n) << n;
    }
  }
}

TEST(Random, EveryValueAboutEquallyOften) {
  RandSeed(12345);
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[Random(6)];
  // 60000 draws over six values average 10000 each; the bounds allow five percent either way.
  for (int c : counts) {
    EXPECT_GT(c, 9500);
    EXPECT_LT(c, 10500);
  }
}

TEST(Random, SameSeedSameSequence) {
  RandSeed(77);
  std::vector<int> a = Draws(100, 50);
  RandSeed(77);
  EXPECT_EQ(Draws(100, 50), a);
  RandSeed(78);
  EXPECT_NE(Draws(100, 50), a);
}

TEST(Random, RandomizeSeedsFromTheHostsTimeOfDay) {
  std::vector<int> first, again, later;
  {
    HeadlessShow show({.seed = 424242});
    Randomize();
    first = Draws(20, 30);
  }
  {
    HeadlessShow show({.seed = 424242});
    Randomize();
    again = Draws(20, 30);
    // One millisecond on the clock is enough to change the seed.
    Delay(1);
    Randomize();
    later = Draws(20, 30);
  }
  EXPECT_EQ(first, again);
  EXPECT_NE(first, later);
}

}  // namespace
}  // namespace tahlos
