#include "base/globals.h"
#include "base/nastr.h"
#include "platform/kernel/graph.h"
#include "screen/svetla.h"

namespace tahlos {

void Cekajici(uint8_t Poc) {
  WaitingShown.push_back(Poc);
  // Blank the inside of the ring, then write the new count.
  SetFillStyle(SolidFill, Black);
  SetColor(Black);
  FillEllipse(598, 356, 16, 16);
  SetColor(Yellow);
  SetTextStyle(LCOMFont, HorizDir, 3);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(598, 351, NaStr(Poc));
}

}  // namespace tahlos
