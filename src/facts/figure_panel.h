// The figure panel's pictures, as the show lights them: for each figure the
// cells of its 5 x 5 icon, numbered 1..25 row by row from the top left (cell
// k is column (k-1) % 5 + 1, row (k-1) / 5 + 1), and for the dice the pips
// of each face on its own 5 x 5 icon. Constants only: the panel draws them,
// the cards' sheet of figures prints them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tahlos::facts {

inline constexpr uint8_t Linie[] = {6, 7, 8, 9, 10};
inline constexpr uint8_t Rohy4[] = {1, 5, 21, 25};
inline constexpr uint8_t Linie2[] = {1, 2, 3, 4, 5, 21, 22, 23, 24, 25};
inline constexpr uint8_t kColumnCells[] = {2, 7, 12, 17, 22};
inline constexpr uint8_t CenKriz[] = {3, 8, 11, 12, 13, 14, 15, 18, 23};
inline constexpr uint8_t DiaKriz[] = {1, 5, 7, 9, 13, 17, 19, 21, 25};
inline constexpr uint8_t kFullCardCells[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
inline constexpr uint8_t kMosaicCells[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};

// In the order of the prize table (Money[1..8]).
inline constexpr std::array<std::span<const uint8_t>, 8> kFigurePictures = {
    Linie, Rohy4, Linie2, kColumnCells, CenKriz, DiaKriz, kFullCardCells, kMosaicCells};

// Face f (1..6) lights its first f cells.
inline constexpr uint8_t Kost[6][6] = {
    {13, 0, 0, 0, 0, 0},  {7, 19, 0, 0, 0, 0},  {7, 13, 19, 0, 0, 0},
    {7, 9, 17, 19, 0, 0}, {7, 9, 13, 17, 19, 0}, {7, 12, 17, 9, 14, 19},
};

}  // namespace tahlos::facts
