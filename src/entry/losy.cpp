#include "entry/losy.h"

#include <array>
#include <cstdint>

#include "base/nastr.h"
#include "draw/globals.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/halt.h"

namespace tahlos {

std::string Soubor;

namespace {

size_t Bajt(int los, int c, int r) { return static_cast<size_t>(BajtuLosu * (los - 1) + 5 * (c - 1) + (r - 1)); }

}  // namespace

void InitLosy() {
  BinFile f;
  if (f.OpenRead(Soubor) != 0)
    Fail("Cannot open the tickets file \"" + Soubor + "\": " + f.LastReason());
  const int64_t potreba = int64_t{BajtuLosu} * PocetLosu;
  if (f.Size() < potreba) {
    WriteLn("Pocet losu v souboru je mensi nez pozadovanych " + NaStr(PocetLosu));
    WriteLn("*** program ukoncen ***");
    Exit(1);
  }
  std::array<uint8_t, BajtuLosu * PocetLosuMax> data;
  f.BlockRead(data.data(), static_cast<size_t>(potreba));
  f.Close();
  for (int los = 1; los <= PocetLosu; ++los)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) Losy[los][c][r] = data[Bajt(los, c, r)];
  KontrolujLosy();
}

void KontrolujLosy() {
  std::array<uint8_t, BajtuLosu * PocetLosuMax> data;
  for (int los = 1; los <= PocetLosu; ++los)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) data[Bajt(los, c, r)] = Losy[los][c][r];
  const std::string chyba = ChybaLosu(std::span(data).first(static_cast<size_t>(BajtuLosu * PocetLosu)));
  if (!chyba.empty()) Fail(chyba);
}

std::string ChybaLosu(std::span<const uint8_t> bajty) {
  const int pocet = static_cast<int>(bajty.size() / BajtuLosu);
  for (int los = 1; los <= pocet; ++los) {
    TMnozina videno;
    for (int c = 1; c <= 5; ++c) {
      const int od = (c - 1) * MaxCislo + 1;
      const int po = c * MaxCislo;
      for (int r = 1; r <= 5; ++r) {
        const int v = bajty[Bajt(los, c, r)];
        const std::string kde = "Invalid ticket " + NaStr(los) + ": column " + Pis[c] + ", row " + NaStr(r);
        if (v < od || v > po) return kde + " holds " + NaStr(v) + ", outside " + NaStr(od) + ".." + NaStr(po);
        if (videno[static_cast<size_t>(v)]) return kde + " repeats " + NaStr(v);
        videno[static_cast<size_t>(v)] = true;
      }
    }
  }
  return {};
}

}  // namespace tahlos
