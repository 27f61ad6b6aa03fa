// The money board.
#pragma once

#include <cstdint>

namespace tahlos {

void InitScore();
void ZvysScore(uint8_t komu);
void SmazScore(uint8_t komu);
void PisScore(uint8_t cislo, uint8_t barva);

}  // namespace tahlos
