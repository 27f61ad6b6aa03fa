// Arcs and pie slices decide which pixels lie in their angle range without
// an arctangent per pixel. The pixels must be exactly those of the rule the
// range is defined by (a pixel's polar angle, or for an ellipse also its
// parametric angle, from atan2), including pixels that lie on a boundary
// ray, where rounding decides. That rule is kept here as the reference.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_fixture.h"
#include "platform/kernel/round.h"

namespace tahlos::kerneltest {
namespace {

int Normalize(int a) { return ((a % 360) + 360) % 360; }

bool RuleContains(int start, int end, double x, double y_up) {
  if (end - start >= 360) return true;
  if (x == 0 && y_up == 0) return true;
  double rel = std::atan2(y_up, x) * 180.0 / M_PI - Normalize(start);
  while (rel < 0) rel += 360.0;
  while (rel >= 360.0) rel -= 360.0;
  return rel <= Normalize(end - start);
}

bool RuleOnArc(int start, int end, int dx, int dy, int rx, int ry) {
  if (RuleContains(start, end, dx, -dy)) return true;
  if (rx == ry || rx == 0 || ry == 0) return false;
  return RuleContains(start, end, static_cast<double>(dx) / rx, -static_cast<double>(dy) / ry);
}

struct Pixel {
  int dx, dy;
};

// Starts: every multiple of 45 and its neighbours (pixels of a circle lie
// on those rays), the drum's angles, and a sweep; ends as start plus a span.
std::vector<int> Starts(int sweep_step) {
  std::vector<int> starts = {-90, 56, 124, 241, 299, 400};
  for (int a = 0; a < 360; a += 45)
    for (int d : {-1, 0, 1}) starts.push_back(a + d);
  for (int a = 3; a < 360; a += sweep_step) starts.push_back(a);
  return starts;
}
constexpr int kSpans[] = {0, 1, 2, 44, 45, 58, 89, 90, 91, 135, 179, 180, 181, 232, 270, 292, 359, 360, 720, -1, -90};

constexpr int kCx = 320, kCy = 240;

TEST_F(KernelTest, ArcsKeepExactlyThePixelsTheAngleRuleKeeps) {
  struct Radii {
    int rx, ry;
  };
  const Radii radii[] = {{0, 0}, {0, 5},  {6, 0},   {1, 1},   {2, 1},   {1, 3},    {3, 3},  {5, 2},
                         {7, 7}, {10, 10}, {25, 25}, {80, 40}, {40, 20}, {40, 80},  {13, 9}, {100, 100},
                         {150, 3}, {4, 120}, {230, 230}, {300, 170},
                         {330, 100}, {50, 245}};  // clipped by the screen's edges
  const std::vector<int> starts = Starts(17);
  auto whole_owner = std::make_unique<Kernel>();
  Kernel& whole = *whole_owner;
  int checked = 0;
  for (const Radii& r : radii) {
    whole.ClearDevice();
    whole.Ellipse(kCx, kCy, 0, 360, r.rx, r.ry);
    std::vector<Pixel> ellipse;
    for (int y = std::max(kCy - r.ry, 0); y <= std::min(kCy + r.ry, kScreenH - 1); ++y)
      for (int x = std::max(kCx - r.rx, 0); x <= std::min(kCx + r.rx, kScreenW - 1); ++x)
        if (whole.At(x, y) != 0) ellipse.push_back({x - kCx, y - kCy});
    ASSERT_FALSE(ellipse.empty());
    for (int start : starts) {
      for (int span : kSpans) {
        const int end = start + span;
        k.SetColor(Yellow);
        const uint32_t before = k.Work().pixels;
        k.Ellipse(kCx, kCy, start, end, r.rx, r.ry);
        const uint32_t drawn = k.Work().pixels - before;
        uint32_t expected = 0;
        for (const Pixel& p : ellipse) {
          const bool on = RuleOnArc(start, end, p.dx, p.dy, r.rx, r.ry);
          expected += on;
          ASSERT_EQ(k.At(kCx + p.dx, kCy + p.dy) != 0, on)
              << "radii " << r.rx << "," << r.ry << " angles " << start << ".." << end << " at " << p.dx << ","
              << p.dy;
        }
        // Every pixel once and none off the ellipse.
        ASSERT_EQ(drawn, expected) << "radii " << r.rx << "," << r.ry << " angles " << start << ".." << end;
        k.SetColor(Black);
        k.Ellipse(kCx, kCy, 0, 360, r.rx, r.ry);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

// A pie slice is its disc's pixels inside the range, then its arc and the
// two radii in the drawing colour.
TEST_F(KernelTest, PieSlicesFillExactlyThePixelsTheAngleRuleKeeps) {
  const int radii[] = {0, 1, 2, 3, 4, 7, 10, 17, 30, 100};
  for (int r : radii) {
    auto disc_owner = std::make_unique<Kernel>();
    Kernel& disc = *disc_owner;
    disc.SetFillStyle(SolidFill, Blue);
    disc.PieSlice(kCx, kCy, 0, 360, r);
    std::vector<Pixel> inside;
    for (int y = kCy - r; y <= kCy + r; ++y)
      for (int x = kCx - r; x <= kCx + r; ++x)
        if (disc.At(x, y) != 0) inside.push_back({x - kCx, y - kCy});

    const std::vector<int> starts = Starts(r >= 30 ? 53 : 11);
    for (int start : starts) {
      for (int span : kSpans) {
        const int end = start + span;
        auto rule_owner = std::make_unique<Kernel>();
        Kernel& rule = *rule_owner;
        for (const Pixel& p : inside)
          if (RuleContains(start, end, p.dx, -p.dy)) rule.PutPixel(kCx + p.dx, kCy + p.dy, Blue);
        rule.SetColor(Red);
        rule.Arc(kCx, kCy, start, end, r);
        if (span < 360) {
          const double rad = M_PI / 180.0;
          rule.Line(kCx, kCy, kCx + Round(r * std::cos(start * rad)), kCy - Round(r * std::sin(start * rad)));
          rule.Line(kCx, kCy, kCx + Round(r * std::cos(end * rad)), kCy - Round(r * std::sin(end * rad)));
        }

        k.ClearDevice();
        k.SetColor(Red);
        k.SetFillStyle(SolidFill, Blue);
        const uint32_t before = k.Work().pixels;
        k.PieSlice(kCx, kCy, start, end, r);
        ASSERT_EQ(k.Work().pixels - before, rule.Work().pixels) << "radius " << r << " angles " << start << ".." << end;
        for (int y = kCy - r - 1; y <= kCy + r + 1; ++y)
          for (int x = kCx - r - 1; x <= kCx + r + 1; ++x)
            ASSERT_EQ(k.At(x, y), rule.At(x, y))
                << "radius " << r << " angles " << start << ".." << end << " at " << x - kCx << "," << y - kCy;
      }
    }
  }
}

// An arc drawn again (the drum's walls at every step of a ball) reuses the
// points worked out the first time: drawn again, or again after enough other
// arcs to be worked out anew, it gives the same pixels and the same count.
TEST_F(KernelTest, AnArcDrawnAgainKeepsItsPixels) {
  struct Case {
    int x, y, start, end, rx, ry, thickness;
  };
  // Unusual radii, so that no other drawing has them; more cases than the
  // arcs kept, so the first ones are worked out again in the last pass.
  std::vector<Case> cases;
  for (int i = 0; i < 24; ++i) {
    const int rx = 61 + i, ry = i % 3 == 0 ? rx : 23 + 2 * i;
    const int x = i % 4 == 0 ? 20 : 320, y = i % 5 == 0 ? 470 : 240;  // some clipped by the screen
    cases.push_back({x, y, 13 * i - 40, 13 * i + 20 + 11 * (i % 7), rx, ry, i % 2 == 0 ? ThickWidth : NormWidth});
  }
  cases.push_back({100, 100, 10, 200, 0, 37, NormWidth});  // flat: every pixel tested on its own
  cases.push_back({100, 100, 190, 350, 41, 0, ThickWidth});
  struct Drawn {
    uint64_t count;
    std::vector<uint8_t> screen;
    bool operator==(const Drawn&) const = default;
  };
  const auto draw = [&](const Case& c) {
    k.ClearDevice();
    k.SetColor(LightCyan);
    k.SetLineStyle(SolidLn, 0, c.thickness);
    const uint64_t before = k.Work().pixels;
    k.Ellipse(c.x, c.y, c.start, c.end, c.rx, c.ry);
    return Drawn{k.Work().pixels - before, std::vector<uint8_t>(k.Pixels(), k.Pixels() + kScreenW * kScreenH)};
  };
  std::vector<Drawn> first;
  size_t drawn_some = 0;
  for (const Case& c : cases) {
    first.push_back(draw(c));
    drawn_some += first.back().count > 0;
    ASSERT_TRUE(draw(c) == first.back()) << "drawn again at once, radii " << c.rx << "," << c.ry;
  }
  for (size_t i = 0; i < cases.size(); ++i)
    ASSERT_TRUE(draw(cases[i]) == first[i]) << "drawn again later, radii " << cases[i].rx << "," << cases[i].ry;
  EXPECT_GE(drawn_some, cases.size() - 3);  // an arc may lie wholly off the screen
}

}  // namespace
}  // namespace tahlos::kerneltest
