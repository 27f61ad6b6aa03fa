/*
 * Walks Losy with the row index outside the letter index, so the letters' columns come out as
 * printed rows.
 */
#include "entry/tisk.h"

#include "base/nastr.h"
#include "base/globals.h"
#include "platform/io/printer.h"

namespace tahlos {

void PrintLosy() {
  for (int a = 1; a <= PocetLosu; ++a) {
    for (int b = 1; b <= 5; ++b) {
      std::string radek;
      for (int c = 1; c <= 5; ++c) radek += NaStr(Losy[a][c][b]) + ",";
      LstWriteLn(radek);
    }
    LstWriteLn();
  }
  LstClose();
}

}  // namespace tahlos
