/*
 * Fills Losy from the tickets file through NactiSouborLosu, and can check the loaded tickets again
 * with the same rules. Any failure ends the program.
 */
#include "entry/losy.h"

#include <array>
#include <cstdint>

#include "base/globals.h"
#include "platform/io/console.h"
#include "platform/runtime/halt.h"

namespace tahlos {

std::string Soubor;

namespace {

size_t Bajt(int los, int c, int r) { return static_cast<size_t>(BajtuLosu * (los - 1) + 5 * (c - 1) + (r - 1)); }

}  // namespace

void InitLosy() {
  const SouborLosu s = NactiSouborLosu(Soubor, PocetLosu);
  // A short file is reported apart from the other errors, as it leaves chyba empty.
  if (s.kratky) {
    WriteLn(KratkySouborRadek1(PocetLosu));
    WriteLn(KratkySouborRadek2);
    Exit(1);
  }
  if (!s.chyba.empty()) Fail(s.chyba);
  for (int los = 1; los <= PocetLosu; ++los)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Losy[los][c][r] = s.bajty[Bajt(los, c, r)];
}

// Puts Losy back into the file's byte order so that ChybaLosu can judge it; only the part filled
// for PocetLosu tickets is passed on.
void KontrolujLosy() {
  std::array<uint8_t, BajtuLosu * PocetLosuMax> data;
  for (int los = 1; los <= PocetLosu; ++los)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) data[Bajt(los, c, r)] = Losy[los][c][r];
  const std::string chyba = ChybaLosu(std::span(data).first(static_cast<size_t>(BajtuLosu * PocetLosu)));
  if (!chyba.empty()) Fail(chyba);
}

}  // namespace tahlos
