// The mouse driver services the show uses. Stisk: bit 0 left, bit 1 right,
// bit 2 middle; positions in screen pixels.
#pragma once

#include <cstdint>

#include "units/cursors.h"

namespace tahlos {

void ZobrazKurzor();
void ZhasniKurzor();
void ZjistiKurzor(int16_t& Stisk, int16_t& Horiz, int16_t& Vert);
void NastavKurzor(int16_t Horiz, int16_t Vert);
void DefRozsahX(int16_t MinX, int16_t MaxX);
void DefRozsahY(int16_t MinY, int16_t MaxY);
void DefGrafKurzor(int16_t XRef, int16_t YRef, const TCursor& Maska);

}  // namespace tahlos
