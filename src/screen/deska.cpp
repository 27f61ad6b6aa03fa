/*
 * Places drawn balls on a board two blocks wide, where later tens reuse the blocks in turn, and
 * writes the draw number. BoardBalls keeps the balls by draw number.
 */
#include "screen/deska.h"

#include <string>

#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "screen/dzban.h"

namespace tahlos {

namespace {
constexpr int SirkaBloku = 90;
}  // namespace

void PridejDoDesitky(int DoKtere, int KolikatyZDeseti, uint8_t Cis, char Ch) {
  const int tah = (DoKtere - 1) * 10 + KolikatyZDeseti;
  if (tah >= 1 && tah < static_cast<int>(BoardBalls.size())) BoardBalls[tah] = Cis;
  if (DoKtere > 2) {
    // Tens 3, 4, 5 land in blocks 1, 2, 1; a ten's first ball clears its block.
    DoKtere = (DoKtere - 1) % 2 + 1;
    if (KolikatyZDeseti == 1) {
      SetViewPort(SirkaBloku * (DoKtere - 1), 1, SirkaBloku * DoKtere - 1, 200, true);
      ClearViewPort();
      SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
    }
  }
  KresliKouli(SirkaBloku * (DoKtere - 1) + 20 + 40 * ((KolikatyZDeseti - 1) / 5),
              40 * ((KolikatyZDeseti - 1) % 5) + 20, 1, 17, Cis, Ch);
}

void KresliCisloTahu(uint8_t cis) {
  SetColor(White);
  SetTextJustify(CenterText, CenterText);
  SetFillStyle(SolidFill, Black);
  // The fill wipes the old number and stops at the brown box, which must already be drawn.
  FloodFill(162, 242, Brown);
  SetTextStyle(TSCRFont, HorizDir, 3);
  OutTextXY(180, 260, std::to_string(cis));
}

}  // namespace tahlos
