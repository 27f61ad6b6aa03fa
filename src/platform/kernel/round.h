// The arithmetic of the show's geometry: Round to the nearest integer, half
// away from zero, and degrees per radian as the drawing routines divide by.
#pragma once

#include <cmath>

namespace tahlos {

inline constexpr double StupnuNaRadian = 57.29577951;

inline int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace tahlos
