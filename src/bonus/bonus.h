// The bonus rounds and the absolute winner.
#pragma once

#include <cstdint>

namespace tahlos {

void Zvonkohra(uint8_t Cislo, uint8_t pocet);
void KoloStesti();
void AbsolutniVitez();

}  // namespace tahlos
