// Curves: circles, arcs, ellipses, pie slices and filled ellipses.
//
// Every curve is a subset of the pixels of its full ellipse: the ellipse is
// rasterised once (midpoint algorithm) and an arc keeps the pixels whose
// angle lies in its range. Redrawing a piece of an arc therefore lands
// exactly on pixels of the whole one.
//
// On a flat ellipse the polar angle of a pixel (seen from the centre) and its
// parametric angle (on the circle the ellipse is squeezed from) differ; an
// arc keeps a pixel when either lies in the range. So an arc that is meant to
// run on past a point found by polar geometry does (the drum's body reaching
// into the neck), and a short arc across the bottom covers as much as the
// parametric form would (the body's front, redrawn where the ball passed).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/kernel/graph.h"
#include "platform/kernel/round.h"

namespace tahlos {

namespace {

struct Offset {
  int dx, dy;  // from the centre, y downwards
};

// The pixels of the first quadrant (dx >= 0, dy >= 0) of the ellipse, from
// (0, ry) to (rx, 0), 8-connected, each once.
void QuadrantPoints(int rx, int ry, std::vector<Offset>& out) {
  // Each point steps x up or y down, so there are at most rx + ry + 1.
  out.resize(static_cast<size_t>(rx) + ry + 1);
  size_t n = 0;
  const auto add = [&](int64_t dx, int64_t dy) {
    if (n == out.size()) out.resize(n + 1);
    out[n++] = {static_cast<int>(dx), static_cast<int>(dy)};
  };
  if (rx == 0 || ry == 0) {
    for (int dx = 0; dx <= rx; ++dx) add(dx, 0);
    for (int dy = 1; dy <= ry; ++dy) add(0, dy);
    out.resize(n);
    return;
  }
  const int64_t a2 = int64_t{rx} * rx;
  const int64_t b2 = int64_t{ry} * ry;
  int64_t x = 0;
  int64_t y = ry;
  // Where the slope is flatter than 45 degrees, step in x; the decision is
  // four times the ellipse function at the midpoint (x + 1, y - 1/2).
  while (b2 * x <= a2 * y) {
    add(x, y);
    const int64_t f = 4 * b2 * (x + 1) * (x + 1) + a2 * (2 * y - 1) * (2 * y - 1) - 4 * a2 * b2;
    if (f >= 0) --y;
    ++x;
  }
  // Steeper: step in y; midpoint (x + 1/2, y - 1).
  while (y >= 0) {
    add(x, y);
    const int64_t f = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    if (f < 0) ++x;
    --y;
  }
  out.resize(n);
}

// The show draws the same few ellipses again and again (the drum, the
// balls, the rings): the quadrants of the last few radii are kept.
const std::vector<Offset>& Quadrant(int rx, int ry) {
  struct Entry {
    int rx = -1, ry = -1;
    std::vector<Offset> points;
  };
  static thread_local std::array<Entry, 8> kept;
  static thread_local size_t next = 0;
  for (const Entry& e : kept)
    if (e.rx == rx && e.ry == ry) return e.points;
  Entry& e = kept[next];
  next = (next + 1) % kept.size();
  e.rx = rx;
  e.ry = ry;
  QuadrantPoints(rx, ry, e.points);
  return e.points;
}

// The quadrants as mirror images of the first (dx >= 0, dy >= 0), with the
// angle each starts at; a pixel on an axis belongs to the first image only.
struct Mirror {
  int sx, sy, lo;
};
constexpr Mirror kMirrors[] = {{1, 1, 270}, {-1, 1, 180}, {1, -1, 0}, {-1, -1, 90}};

// The cosine and sine of a whole number of degrees, as std::cos and std::sin
// give them for degrees * pi / 180: looked up for 0..719 (every start, and
// every end a start and a span under a full turn make), else worked out.
struct CosSin {
  double cos, sin;
};
CosSin Degrees(int degrees) {
  constexpr double rad = M_PI / 180.0;
  static const std::array<CosSin, 720> table = [] {
    std::array<CosSin, 720> t{};
    for (int a = 0; a < 720; ++a) t[a] = {std::cos(a * rad), std::sin(a * rad)};
    return t;
  }();
  if (degrees >= 0 && degrees < 720) return table[degrees];
  return {std::cos(degrees * rad), std::sin(degrees * rad)};
}

// An angle range, degrees anticlockwise from 3 o'clock, run from start to
// end anticlockwise (through 0 when end < start).
//
// Whether a point lies in the range is decided by its side of the two
// boundary rays, a few multiplications. A point within a hair of a boundary
// (or of the ray opposite it) is decided by its polar angle, the rule that
// defines the range; elsewhere both agree, so the sides only save the
// arctangent.
class AngleRange {
 public:
  enum class Verdict { kIn, kOut, kNearBoundary };

  AngleRange(int start, int end) {
    const int span = end - start;
    full_ = span >= 360;
    start_ = Normalize(start);
    span_ = Normalize(span);
    const CosSin at_start = Degrees(start_), at_end = Degrees(start_ + span_);
    start_cos_ = at_start.cos;
    start_sin_ = at_start.sin;
    end_cos_ = at_end.cos;
    end_sin_ = at_end.sin;
    rays_ = {{{start_, start_cos_, start_sin_, start_sin_ != 0 ? start_cos_ / start_sin_ : 0},
              {Normalize(start_ + span_), end_cos_, end_sin_, end_sin_ != 0 ? end_cos_ / end_sin_ : 0}}};
  }
  bool Full() const { return full_; }
  // The start and end rays.
  struct Ray {
    int degrees;  // 0..359
    double cos, sin;
    double cot;   // where it crosses the row y = 1 (0 along the x axis)
  };
  const std::array<Ray, 2>& Rays() const { return rays_; }

  // The defining rule: the polar angle of (x, y_up) in the range.
  bool ContainsByAngle(double x, double y_up) const {
    if (full_) return true;
    if (x == 0 && y_up == 0) return true;
    double rel = std::atan2(y_up, x) * 180.0 / M_PI - start_;
    while (rel < 0) rel += 360.0;
    while (rel >= 360.0) rel -= 360.0;
    return rel <= span_;
  }

  // The same answer for a point away from the boundary rays; exact integer
  // coordinates (up to about 2^50) are represented exactly.
  Verdict Side(double x, double y_up) const {
    if (full_ || (x == 0 && y_up == 0)) return Verdict::kIn;
    // Rounding leaves these a few units of 1e-16 of |x| + |y| off; a point
    // this far from a ray is more than 1e-9 radians from it.
    constexpr double kHair = 1e-9;
    const double margin = kHair * (std::abs(x) + std::abs(y_up));
    const double past_start = start_cos_ * y_up - start_sin_ * x;  // > 0: less than 180 past the start
    const double before_end = end_sin_ * x - end_cos_ * y_up;      // > 0: less than 180 before the end
    if (std::abs(past_start) <= margin || std::abs(before_end) <= margin) return Verdict::kNearBoundary;
    const bool in = span_ <= 180 ? (past_start > 0 && before_end > 0) : (past_start > 0 || before_end > 0);
    return in ? Verdict::kIn : Verdict::kOut;
  }
  bool Contains(int x, int y_up) const {
    const Verdict v = Side(x, y_up);
    return v == Verdict::kNearBoundary ? ContainsByAngle(x, y_up) : v == Verdict::kIn;
  }

  // A pixel of the ellipse with radii rx, ry at (dx, dy) from its centre.
  bool OnArc(int dx, int dy, int rx, int ry) const {
    if (Contains(dx, -dy)) return true;
    if (rx == ry || rx == 0 || ry == 0) return false;
    // The parametric angle is the polar angle of (dx / rx, -dy / ry), and
    // of (dx * ry, -dy * rx), which has the same direction.
    const Verdict v = Side(static_cast<double>(dx) * ry, -static_cast<double>(dy) * rx);
    if (v != Verdict::kNearBoundary) return v == Verdict::kIn;
    return ContainsByAngle(static_cast<double>(dx) / rx, -static_cast<double>(dy) / ry);
  }

  // Every direction of the closed quadrant starting at lo degrees (a
  // multiple of 90) inside the range, or every one outside it, each at
  // least a degree from the boundaries; otherwise kNearBoundary.
  Verdict Quadrant(int lo) const {
    if (full_) return Verdict::kIn;
    const int rel = Normalize(lo - start_);
    if (rel >= 1 && rel + 90 <= span_ - 1) return Verdict::kIn;
    if (rel >= span_ + 1 && rel + 90 <= 359) return Verdict::kOut;
    return Verdict::kNearBoundary;
  }

 private:
  static int Normalize(int a) { return ((a % 360) + 360) % 360; }
  bool full_;
  int start_;
  int span_;
  double start_cos_, start_sin_, end_cos_, end_sin_;
  std::array<Ray, 2> rays_;
};

// Largest |dx| of the ellipse on each row dy = 0..ry.
void RowExtents(int rx, int ry, std::vector<int>& extent) {
  extent.assign(std::abs(ry) + 1, 0);
  for (const Offset& q : Quadrant(std::abs(rx), std::abs(ry))) extent[q.dy] = std::max(extent[q.dy], q.dx);
}

// The pixels of row dy (y downwards) of a pie slice inside its range, for
// |dx| <= e. Along a row the angle runs one way, so they form at most two
// runs, which change only next to where a boundary ray crosses the row;
// the centre's row has one angle on each side and the centre.
struct Run {
  int x1, x2;
};

// Positions along a row of pixels or a quadrant of a curve where a verdict
// differs from the one before, sorted, each once (the windows they are
// looked for in may overlap).
class Cuts {
 public:
  void Add(int at) {
    if (std::find(at_.begin(), at_.begin() + n_, at) != at_.begin() + n_) return;
    size_t i = n_++;
    for (; i > 0 && at_[i - 1] > at; --i) at_[i] = at_[i - 1];
    at_[i] = at;
  }
  // Adds every cut within [from, to] (clamped to 1..last).
  template <class Verdict>
  void Look(int from, int to, int last, const Verdict& verdict) {
    const int lo = std::max(from, 1), hi = std::min(to, last);
    if (lo > hi) return;
    bool before = verdict(lo - 1);
    for (int j = lo; j <= hi; ++j) {
      const bool now = verdict(j);
      if (now != before) Add(j);
      before = now;
    }
  }
  size_t size() const { return n_; }
  int operator[](size_t i) const { return at_[i]; }

 private:
  std::array<int, 24> at_;  // windows of four, at most six of them; [0, n_) in use
  size_t n_ = 0;
};

int RowRuns(const AngleRange& range, int dy, int e, std::array<Run, 5>& runs) {
  if (range.Full()) {
    runs[0] = {-e, e};
    return 1;
  }
  const int y_up = -dy;
  int n = 0;
  if (y_up == 0) {
    if (e > 0 && range.Contains(-1, 0)) runs[n++] = {-e, -1};
    runs[n++] = {0, 0};
    if (e > 0 && range.Contains(1, 0)) runs[n++] = {1, e};
    return n;
  }
  // Where a ray crosses the row well between two pixels, the verdict turns
  // there (two rays at one place turn it back). Where it passes a hair from
  // a pixel, or the pixels are too far out for that hair to tell, the
  // verdicts next to the crossing are looked at one by one.
  constexpr double kHairX = 1e-6;
  constexpr int kFarthest = 1000;
  Cuts cuts;  // x where the verdict differs from x - 1
  const auto inside = [&](int dx) { return range.Contains(dx, y_up); };
  std::array<int, 2> nears{};  // the pixel left of each crossing
  size_t crossings = 0;
  bool exact = e > kFarthest;
  for (const auto& ray : range.Rays()) {
    if (ray.sin * y_up <= 0) continue;
    const double cross = y_up * ray.cot;
    if (!(std::abs(cross) <= e + 2)) continue;
    // |cross| is small here: the integer part, one less below zero.
    int near = static_cast<int>(cross);
    if (near > cross) --near;
    nears[crossings++] = near;
    const double past = cross - near;
    if (past <= kHairX || past >= 1 - kHairX) exact = true;
  }
  if (exact) {
    for (size_t i = 0; i < crossings; ++i) {
      const int lo = std::max(nears[i] - 1, -e + 1), hi = std::min(nears[i] + 2, e);
      bool before = lo <= hi && inside(lo - 1);
      for (int j = lo; j <= hi; ++j) {
        const bool now = inside(j);
        if (now != before) cuts.Add(j);
        before = now;
      }
    }
  } else if (crossings == 1 || nears[0] != nears[1]) {
    for (size_t i = 0; i < crossings; ++i)
      if (nears[i] + 1 > -e && nears[i] + 1 <= e) cuts.Add(nears[i] + 1);
  }
  bool in = inside(-e);
  int from = -e;
  for (size_t i = 0; i < cuts.size(); ++i) {
    if (in) runs[n++] = {from, cuts[i] - 1};
    in = !in;
    from = cuts[i];
  }
  if (in) runs[n++] = {from, e};
  return n;
}

}  // namespace

void Kernel::Stamp(int x, int y) {
  Plot(x, y);
  if (thickness_ != ThickWidth) return;
  // Thick curves: the pixel and its four neighbours, three wide across the
  // curve wherever it runs.
  Plot(x - 1, y);
  Plot(x + 1, y);
  Plot(x, y - 1);
  Plot(x, y + 1);
}

namespace {

// The points of the first quadrant that one mirror image of it draws, [from, to).
struct ArcRun {
  int mirror;  // into kMirrors
  int from, to;
};

// Which points of the quadrant an arc draws in each mirror image, each pixel
// once (a pixel on an axis in the first image that has it). A quadrant
// wholly inside or outside the range is drawn or left whole; in one the
// range begins or ends in, the verdict changes only next to where a
// boundary ray crosses it, found by halving (its points run one way round).
// A flat ellipse, whose centre belongs to every arc, is tested pixel by
// pixel.
void PlanArc(const AngleRange& range, int rx, int ry, const std::vector<Offset>& quadrant,
             std::vector<ArcRun>& plan) {
  plan.clear();
  const bool flat = rx == 0 || ry == 0;
  const int n = static_cast<int>(quadrant.size());
  for (int mi = 0; mi < static_cast<int>(std::size(kMirrors)); ++mi) {
    const Mirror& m = kMirrors[mi];
    const AngleRange::Verdict quarter = flat ? AngleRange::Verdict::kNearBoundary : range.Quadrant(m.lo);
    if (quarter == AngleRange::Verdict::kOut) continue;
    const auto on = [&](int i) { return range.OnArc(m.sx * quadrant[i].dx, m.sy * quadrant[i].dy, rx, ry); };
    const auto skip = [&](int i) { return (m.sx < 0 && quadrant[i].dx == 0) || (m.sy < 0 && quadrant[i].dy == 0); };
    const auto keep = [&](int from, int to) {
      if (!plan.empty() && plan.back().mirror == mi && plan.back().to == from) {
        plan.back().to = to;
      } else {
        plan.push_back({mi, from, to});
      }
    };
    const auto draw = [&](int from, int to) {
      if (!flat) {
        // Off the flat case only the first point lies on the y axis and
        // only the last on the x axis.
        if (m.sx < 0 && from == 0) ++from;
        if (m.sy < 0 && to == n) --to;
        if (from < to) keep(from, to);
        return;
      }
      for (int i = from; i < to;) {
        while (i < to && skip(i)) ++i;
        const int start = i;
        while (i < to && !skip(i)) ++i;
        if (i > start) keep(start, i);
      }
    };
    if (quarter == AngleRange::Verdict::kIn) {
      draw(0, n);
      continue;
    }
    if (flat || n < 8) {
      for (int i = 0; i < n; ++i)
        if (on(i)) draw(i, i + 1);
      continue;
    }
    Cuts cuts;
    cuts.Look(1, 2, n - 1, on);
    cuts.Look(n - 2, n - 1, n - 1, on);
    for (const auto& ray : range.Rays()) {
      // A ray outside the quadrant changes nothing in it.
      if ((ray.degrees - m.lo + 361) % 360 > 92) continue;
      const double c = ray.cos, s = ray.sin;
      for (const bool parametric : {false, true}) {
        if (parametric && rx == ry) continue;
        const auto side = [&](int i) {
          const double px = m.sx * quadrant[i].dx * (parametric ? ry : 1);
          const double py = -m.sy * quadrant[i].dy * (parametric ? rx : 1);
          return c * py - s * px > 0;
        };
        const bool first = side(0);
        int lo = 0, hi = n;  // side(lo) == first; the first change is in (lo, hi]
        while (hi - lo > 1) {
          const int mid = (lo + hi) / 2;
          (side(mid) == first ? lo : hi) = mid;
        }
        cuts.Look(hi - 1, hi + 1, n - 1, on);
      }
    }
    bool in = on(0);
    int from = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
      if (in) draw(from, cuts[i]);
      in = !in;
      from = cuts[i];
    }
    if (in) draw(from, n);
  }
}

// The show draws the same arcs again and again (the drum's walls while a
// ball rises): the plans of the last few are kept.
const std::vector<ArcRun>& ArcPlan(int start_angle, int end_angle, int rx, int ry,
                                   const std::vector<Offset>& quadrant) {
  struct Entry {
    int start = 0, end = 0, rx = -1, ry = -1;
    std::vector<ArcRun> runs;
  };
  static thread_local std::array<Entry, 16> kept;
  static thread_local size_t next = 0;
  for (const Entry& e : kept)
    if (e.rx == rx && e.ry == ry && e.start == start_angle && e.end == end_angle) return e.runs;
  Entry& e = kept[next];
  next = (next + 1) % kept.size();
  e.start = start_angle;
  e.end = end_angle;
  e.rx = rx;
  e.ry = ry;
  PlanArc(AngleRange(start_angle, end_angle), rx, ry, quadrant, e.runs);
  return e.runs;
}

}  // namespace

void Kernel::CurveArc(int x, int y, int start_angle, int end_angle, int xradius, int yradius) {
  const int rx = std::abs(xradius), ry = std::abs(yradius);
  const std::vector<Offset>& quadrant = Quadrant(rx, ry);
  const std::vector<ArcRun>& plan = ArcPlan(start_angle, end_angle, rx, ry, quadrant);
  const auto each = [&](const auto& put) {
    for (const ArcRun& r : plan) {
      const Mirror& m = kMirrors[r.mirror];
      for (int i = r.from; i < r.to; ++i) put(m.sx * quadrant[i].dx, m.sy * quadrant[i].dy);
    }
  };
  // A curve wholly inside the viewport, thick pixels included, is written
  // without clipping each pixel.
  const bool unclipped = x - rx - 1 >= 0 && y - ry - 1 >= 0 && x + rx + 1 <= vp_.x2 - vp_.x1 &&
                         y + ry + 1 <= vp_.y2 - vp_.y1;
  if (!unclipped) {
    each([&](int dx, int dy) { Stamp(x + dx, y + dy); });
    return;
  }
  uint8_t* const centre = &fb_[(y + vp_.y1) * kScreenW + x + vp_.x1];
  const auto colour = static_cast<uint8_t>(color_);
  uint32_t points = 0;
  for (const ArcRun& r : plan) points += static_cast<uint32_t>(r.to - r.from);
  if (thickness_ == ThickWidth) {
    each([&](int dx, int dy) {
      uint8_t* p = centre + dy * kScreenW + dx;
      p[0] = p[-1] = p[1] = p[-kScreenW] = p[kScreenW] = colour;
    });
    Charge(5 * points);
  } else {
    each([&](int dx, int dy) { centre[dy * kScreenW + dx] = colour; });
    Charge(points);
  }
}

void Kernel::Circle(int x, int y, int radius) {
  CurveArc(x, y, 0, 360, radius, radius);
  EndOp();
}

void Kernel::Arc(int x, int y, int start_angle, int end_angle, int radius) {
  CurveArc(x, y, start_angle, end_angle, radius, radius);
  EndOp();
}

void Kernel::Ellipse(int x, int y, int start_angle, int end_angle, int xradius, int yradius) {
  CurveArc(x, y, start_angle, end_angle, xradius, yradius);
  EndOp();
}

void Kernel::FillEllipse(int x, int y, int xradius, int yradius) {
  static thread_local std::vector<int> extent;
  RowExtents(xradius, yradius, extent);
  for (int dy = 0; dy < static_cast<int>(extent.size()); ++dy) {
    FillSpan(y + dy, x - extent[dy], x + extent[dy]);
    if (dy != 0) FillSpan(y - dy, x - extent[dy], x + extent[dy]);
  }
  CurveArc(x, y, 0, 360, xradius, yradius);
  EndOp();
}

void Kernel::PieSlice(int x, int y, int start_angle, int end_angle, int radius) {
  radius = std::abs(radius);
  static thread_local std::vector<int> extent;
  RowExtents(radius, radius, extent);
  const AngleRange range(start_angle, end_angle);
  std::array<Run, 5> runs{};
  for (int dy = -radius; dy <= radius; ++dy) {
    const int n = RowRuns(range, dy, extent[std::abs(dy)], runs);
    for (int i = 0; i < n; ++i) FillSpan(y + dy, x + runs[i].x1, x + runs[i].x2);
  }
  CurveArc(x, y, start_angle, end_angle, radius, radius);
  if (!range.Full()) {
    const CosSin at_start = Degrees(start_angle), at_end = Degrees(end_angle);
    StrokeLine(x, y, x + Round(radius * at_start.cos), y - Round(radius * at_start.sin));
    StrokeLine(x, y, x + Round(radius * at_end.cos), y - Round(radius * at_end.sin));
  }
  EndOp();
}

}  // namespace tahlos
