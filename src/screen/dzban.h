// The drum, the balls, the rise of a ball, and saved screen regions.
#pragma once

#include <cstdint>
#include <vector>

namespace tahlos {

// A saved image block (kernel image format); its size is the block's size.
using Obraz = std::vector<uint8_t>;

void KresliDzban(int x, int y);
void KresliKouli(int x, int y, int txtSize, int rad, uint8_t Cis, char Pis);
void GetMemKouli(int x, int y, Obraz& p);
void VyjedVen(Obraz& K);
void SmazVen(Obraz& K);
void SmazPosuvnik();
void SaveView(int x1, int y1, int x2, int y2, Obraz& p);
void RestView(int x1, int y1, Obraz& p);

}  // namespace tahlos
