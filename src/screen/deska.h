// The board of drawn balls and the draw-number box.
#pragma once

#include <cstdint>

namespace tahlos {

void PridejDoDesitky(int DoKtere, int KolikatyZDeseti, uint8_t Cis, char Ch);
void KresliCisloTahu(uint8_t cis);

}  // namespace tahlos
