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
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graph.h"
#include "platform/round.h"

namespace tahlos {

namespace {

struct Offset {
  int dx, dy;  // from the centre, y downwards
};

// The pixels of the first quadrant (dx >= 0, dy >= 0) of the ellipse, from
// (0, ry) to (rx, 0), 8-connected, each once.
void QuadrantPoints(int rx, int ry, std::vector<Offset>& out) {
  out.clear();
  if (rx == 0 || ry == 0) {
    for (int dx = 0; dx <= rx; ++dx) out.push_back({dx, 0});
    for (int dy = 1; dy <= ry; ++dy) out.push_back({0, dy});
    return;
  }
  const int64_t a2 = int64_t{rx} * rx;
  const int64_t b2 = int64_t{ry} * ry;
  int64_t x = 0;
  int64_t y = ry;
  // Where the slope is flatter than 45 degrees, step in x; the decision is
  // four times the ellipse function at the midpoint (x + 1, y - 1/2).
  while (b2 * x <= a2 * y) {
    out.push_back({static_cast<int>(x), static_cast<int>(y)});
    const int64_t f = 4 * b2 * (x + 1) * (x + 1) + a2 * (2 * y - 1) * (2 * y - 1) - 4 * a2 * b2;
    if (f >= 0) --y;
    ++x;
  }
  // Steeper: step in y; midpoint (x + 1/2, y - 1).
  while (y >= 0) {
    out.push_back({static_cast<int>(x), static_cast<int>(y)});
    const int64_t f = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    if (f < 0) ++x;
    --y;
  }
}

// The whole ellipse, each pixel once.
const std::vector<Offset>& EllipsePoints(int rx, int ry) {
  static thread_local std::vector<Offset> quadrant;
  static thread_local std::vector<Offset> all;
  QuadrantPoints(std::abs(rx), std::abs(ry), quadrant);
  all.clear();
  for (const Offset& q : quadrant) {
    all.push_back({q.dx, q.dy});
    if (q.dx != 0) all.push_back({-q.dx, q.dy});
    if (q.dy != 0) all.push_back({q.dx, -q.dy});
    if (q.dx != 0 && q.dy != 0) all.push_back({-q.dx, -q.dy});
  }
  return all;
}

// An angle range, degrees anticlockwise from 3 o'clock, run from start to
// end anticlockwise (through 0 when end < start).
class AngleRange {
 public:
  AngleRange(int start, int end) {
    const int span = end - start;
    full_ = span >= 360;
    start_ = Normalize(start);
    span_ = Normalize(span);
  }
  bool Full() const { return full_; }
  bool Contains(double x, double y_up) const {
    if (full_) return true;
    if (x == 0 && y_up == 0) return true;
    double rel = std::atan2(y_up, x) * 180.0 / M_PI - start_;
    while (rel < 0) rel += 360.0;
    while (rel >= 360.0) rel -= 360.0;
    return rel <= span_;
  }
  // A pixel of the ellipse with radii rx, ry at (dx, dy) from its centre.
  bool OnArc(int dx, int dy, int rx, int ry) const {
    if (Contains(dx, -dy)) return true;
    if (rx == ry || rx == 0 || ry == 0) return false;
    return Contains(static_cast<double>(dx) / rx, -static_cast<double>(dy) / ry);
  }

 private:
  static int Normalize(int a) { return ((a % 360) + 360) % 360; }
  bool full_;
  int start_;
  int span_;
};

// Largest |dx| of the ellipse on each row dy = 0..ry.
void RowExtents(int rx, int ry, std::vector<int>& extent) {
  static thread_local std::vector<Offset> quadrant;
  QuadrantPoints(std::abs(rx), std::abs(ry), quadrant);
  extent.assign(std::abs(ry) + 1, 0);
  for (const Offset& q : quadrant) extent[q.dy] = std::max(extent[q.dy], q.dx);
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

void Kernel::CurveArc(int x, int y, int start_angle, int end_angle, int xradius, int yradius) {
  const AngleRange range(start_angle, end_angle);
  const int rx = std::abs(xradius), ry = std::abs(yradius);
  for (const Offset& p : EllipsePoints(rx, ry)) {
    if (range.OnArc(p.dx, p.dy, rx, ry)) Stamp(x + p.dx, y + p.dy);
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
  for (int dy = -radius; dy <= radius; ++dy) {
    const int e = extent[std::abs(dy)];
    if (range.Full()) {
      FillSpan(y + dy, x - e, x + e);
      continue;
    }
    for (int dx = -e; dx <= e; ++dx) {
      if (range.Contains(dx, -dy)) FillPixel(x + dx, y + dy);
    }
  }
  CurveArc(x, y, start_angle, end_angle, radius, radius);
  if (!range.Full()) {
    const double rad = M_PI / 180.0;
    StrokeLine(x, y, x + Round(radius * std::cos(start_angle * rad)),
               y - Round(radius * std::sin(start_angle * rad)));
    StrokeLine(x, y, x + Round(radius * std::cos(end_angle * rad)),
               y - Round(radius * std::sin(end_angle * rad)));
  }
  EndOp();
}

}  // namespace tahlos
