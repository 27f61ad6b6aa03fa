// The ball title of the opening titles, in its parts.
#pragma once

#include <cstdint>
#include <functional>

namespace tahlos::titulek {

constexpr int maxy = 5;   // rows of the title grid
constexpr int maxx = 53;  // columns of the title grid

// Whether the title has a dot at grid column x (1..53), row y (1..5).
bool NB(int y, int x);
// Whether the digit two has a dot at column x (1..4), row y (1..5).
bool A2(int y, int x);

// Visits every position of the title grid once, each row in its own random
// order, the rows advancing together one column per pass.
void ProjdiMrizku(const std::function<void(uint8_t x, uint8_t y)>& navstiv);

// One title ball at grid column x, row y.
void Map(uint8_t x, uint8_t y, uint8_t cis, char p);

// Builds the ball title and the digit two beneath it.
void HlavniTitulek();

}  // namespace tahlos::titulek
