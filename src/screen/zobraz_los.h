#pragma once

#include <cstdint>

namespace tahlos {

// Shows ticket ktery as a 5x5 grid at (x1, y1); with cekej a window that
// waits for a key and then restores the screen.
void ZobrazLos(uint8_t ktery, int x1, int y1, int sizexy, bool cekej);

}  // namespace tahlos
