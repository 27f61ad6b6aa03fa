/*
 * Compares the tickets in Losy pair by pair and prints how many numbers each pair shares, so the
 * tickets must be loaded first.
 */
#include "entry/kvalita.h"

#include "base/nastr.h"
#include "base/globals.h"
#include "platform/io/console.h"
#include "units/universa.h"

namespace tahlos {

// Compares column with the same column only, which is enough because valid tickets keep each
// column to its own range of numbers.
uint8_t ZjistiKvalituLosu(uint8_t l1, uint8_t l2) {
  uint8_t shody = 0;
  for (int c = 1; c <= 5; ++c)
    for (int a = 1; a <= 5; ++a)
      for (int b = 1; b <= 5; ++b)
        if (Losy[l1][c][a] == Losy[l2][c][b]) ++shody;
  return shody;
}

void ZjistiKvalituVsechLosu() {
  constexpr int RadkuStranky = 24;
  char ch;
  TextColor(7);
  ClrScr();
  int z = 1;
  uint8_t maxshoda = 0;
  for (int x = 1; x <= PocetLosu; ++x) {
    for (int y = x + 1; y <= PocetLosu; ++y) {
      const uint8_t shoda = ZjistiKvalituLosu(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
      if (shoda > maxshoda) maxshoda = shoda;
      WriteLn("L1: " + NaStr(x) + " L2: " + NaStr(y) + " shody: " + NaStr(shoda));
      // z is the next line of the page: after 24 lines it reaches 25, and the report waits for a
      // key.
      if (++z == RadkuStranky + 1) {
        TextColor(15);
        Write("PRESS ANY KEY TO CONTINUE...");
        TextColor(7);
        ReadChar(ch);
        WriteLn();
        z = 1;
      }
    }
  }
  TextColor(14);
  WriteLn("Maximalni shoda je " + NaStr(maxshoda));
  ReadChar(ch);
  TextColor(7);
}

}  // namespace tahlos
