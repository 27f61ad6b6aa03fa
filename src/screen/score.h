// The money board.
#pragma once

#include <cstdint>

namespace tahlos {

void InitScore();
void ZvysScore(uint8_t komu);
void SmazScore(uint8_t komu);
void PisScore(uint8_t cislo, uint8_t barva);

// One strip of eight digit boxes (2, 3, 3) at (x, y), and a run of count boxes.
void MoneyChart(int16_t x, int16_t y);
void SmallMoneyChart(int16_t x, int16_t y, int16_t count);
// The smaller of the two (b when equal).
int16_t Min(int16_t a, int16_t b);

}  // namespace tahlos
