// The fixed parts of the main screen, and the palette.
#pragma once

#include <cstdint>

namespace tahlos {

// Palette entry kterou (0..15) shows EGA colour number nakterou (0..63).
void ZmenBarvu(uint8_t kterou, uint8_t nakterou);

void KresliKomponenty();
void KresliSachovnici(int x, int y, int size);
void CisloLosuMriz(int x, int y, int roz);

}  // namespace tahlos
