/*
 * Sets one palette entry on the graphics kernel that Gr() returns.
 */
#include "platform/kernel/graph.h"
#include "screen/komponenty.h"

namespace tahlos {

void ZmenBarvu(uint8_t kterou, uint8_t nakterou) { Gr().SetPaletteEntry(kterou, nakterou); }

}  // namespace tahlos
