/*
 * Draws a ticket's numbers on a grid, either in place or, with cekej, as a window that saves and
 * clears the area, waits for a key and restores it.
 */
#include "screen/zobraz_los.h"

#include <string>

#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "screen/dzban.h"
#include "screen/komponenty.h"
#include "units/universa.h"

namespace tahlos {

void ZobrazLos(uint8_t ktery, int x1, int y1, int sizexy, bool cekej) {
  if (ktery > PocetLosu) return;
  const int x2 = x1 + 5 * sizexy + 2;
  const int y2 = y1 + 5 * sizexy + 2;
  Obraz pod;
  if (cekej) {
    // The margin of two pixels takes in the whole grid; RestView must use the same corner.
    SaveView(x1 - 2, y1 - 2, x2, y2, pod);
    SetViewPort(x1 - 2, y1 - 2, x2, y2, true);
    ClearViewPort();
    SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  }
  KresliSachovnici(x1, y1, sizexy);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(White);
  SetTextJustify(CenterText, CenterText);
  const int h = sizexy / 2;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) {
      const int v = Losy[ktery][i][j];
      const int x = x1 + h + sizexy * (i - 1);
      const int y = y1 + h + sizexy * (j - 1);
      // A marked number is stored with Pricti added: the remainder gives the number, and the test
      // below circles it.
      OutTextXY(x, y, std::to_string(v % Pricti));
      if (v > Pricti) {
        SetColor(LightRed);
        Circle(x, y, h - 1);
        SetColor(White);
      }
    }
  }
  if (cekej) {
    char ch = 0;
    ReadChar(ch);
    RestView(x1 - 2, y1 - 2, pod);
  }
}

}  // namespace tahlos
