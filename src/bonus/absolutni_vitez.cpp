/*
 * Finds the tickets that share the highest money and announces them in ticket order, each with
 * applause. A tie gives several winners, and when no ticket is above 0, those at exactly 0 win.
 */
#include "bonus/absolutni_vitez.h"

#include <string>

#include "bonus/bonus.h"
#include "facts/show_facts.h"
#include "screen/zvuky.h"

namespace tahlos {

TMnozina AbsolutniVitezove() {
  // Starting from 0, so a ticket in debt is never the winner.
  int32_t max = 0;
  for (int o = 1; o <= PocetLosu; ++o) {
    if (Score[o] > max) max = Score[o];
  }
  TMnozina M;
  for (int o = 1; o <= PocetLosu; ++o) {
    if (Score[o] == max) M.set(o);
  }
  return M;
}

void AbsolutniVitez() {
  Probiha = Faze::AbsolutniVitez;
  const TMnozina M = AbsolutniVitezove();
  HrajSoubor(facts::kAbsoluteWinner);
  for (int o = 1; o <= PocetLosu; ++o) {
    if (!M.test(o)) continue;
    LosCislo(static_cast<uint8_t>(o));
    Potlesk();
  }
}

}  // namespace tahlos
