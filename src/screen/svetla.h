// Frames and lights of the figure panel, and the full card's waiting count.
#pragma once

#include <cstdint>

namespace tahlos {

inline constexpr uint8_t BActive[4] = {4, 12, 8, 14};
inline constexpr uint8_t BDeActive[4] = {7, 6, 7, 6};

void FrameComponent(uint8_t ktery, uint8_t cast, uint8_t PocBar, const uint8_t* Barvy);
void KostkaComponent(uint8_t PocBar, const uint8_t* Barvy);
void KresliKostku(int x, int y, int r, int v, int alfa, uint8_t color);
void RozsvitPolicko(uint8_t ktere, uint8_t col, int x1, int y1, int rozmer);
void Rozsvit(int x1, int y1, int roz, uint8_t Vnitrek, uint8_t Pocet, const uint8_t* Ktera);
void SvetloLinie(uint8_t c);
void SvetloRohy(uint8_t c);
void Svetlo2Linie(uint8_t c);
void SvetloSloupec(uint8_t c);
void SvetloCenKriz(uint8_t c);
void SvetloDiaKriz(uint8_t c);
void SvetloBingo(uint8_t c);
void SvetloMozaika(uint8_t c);
void SvetloKostka(uint8_t ktera, uint8_t c);

// Writes the number of tickets waiting for the full card into its ring.
void Cekajici(uint8_t Poc);

}  // namespace tahlos
