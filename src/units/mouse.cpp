/*
 * Passes each mouse service straight on to the host and keeps no state of its own.
 */
#include "units/mouse.h"

#include "platform/host/host.h"

namespace tahlos {

void ZobrazKurzor() { TheHost().ShowCursor(true); }

void ZhasniKurzor() { TheHost().ShowCursor(false); }

void ZjistiKurzor(int16_t& Stisk, int16_t& Horiz, int16_t& Vert) {
  // One reading fills all three results, so the buttons and the position belong together. The
  // host's values are narrowed to 16 bits.
  MouseState state = TheHost().MouseStatus();
  Stisk = static_cast<int16_t>(state.buttons);
  Horiz = static_cast<int16_t>(state.x);
  Vert = static_cast<int16_t>(state.y);
}

void NastavKurzor(int16_t Horiz, int16_t Vert) { TheHost().SetMousePos(Horiz, Vert); }

void DefRozsahX(int16_t MinX, int16_t MaxX) { TheHost().SetMouseRangeX(MinX, MaxX); }

void DefRozsahY(int16_t MinY, int16_t MaxY) { TheHost().SetMouseRangeY(MinY, MaxY); }

void DefGrafKurzor(int16_t XRef, int16_t YRef, const TCursor& Maska) {
  TheHost().SetCursorShape(XRef, YRef, Maska);
}

}  // namespace tahlos
