// The bonus rounds and the absolute winner.
#pragma once

#include <cstdint>

#include "screen/dzban.h"

namespace tahlos {

void Zvonkohra(uint8_t Cislo, uint8_t pocet);
// The whole wheel of fortune: its spins and payment, the stop, the window gone.
void KoloStesti();
// The wheel up to its stop: drawn over the screen, spun and paid; what it
// covers is returned.
Obraz ZatocKolem();
// After the stop: the screen under the wheel back.
void ZavriKolo(Obraz& pod);
void AbsolutniVitez();

}  // namespace tahlos
