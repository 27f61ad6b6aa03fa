/*
 * Reads the tickets file into bytes and checks them, without touching the show's state. The result
 * carries either the bytes, the short-file flag or an error line.
 */
#include "entry/soubor_losu.h"

#include "base/nastr.h"
#include "base/globals.h"  // the ticket's constants only
#include "platform/io/files.h"

namespace tahlos {

namespace {

// The file runs by ticket, then column, then row: ticket 2, column 1, row 3 is byte 25 + 0 + 2 =
// 27.
size_t Bajt(int los, int c, int r) { return static_cast<size_t>(BajtuLosu * (los - 1) + 5 * (c - 1) + (r - 1)); }

}  // namespace

SouborLosu NactiSouborLosu(std::string_view jmeno, int pocet) {
  SouborLosu s;
  BinFile f;
  if (f.OpenRead(jmeno) != 0) {
    s.chyba = "Cannot open the tickets file \"" + std::string(jmeno) + "\": " + f.LastReason();
    return s;
  }
  const int64_t potreba = int64_t{BajtuLosu} * pocet;
  // Only too few bytes are an error; anything after the tickets asked for is left unread.
  if (f.Size() < potreba) {
    s.kratky = true;
    return s;
  }
  s.bajty.resize(static_cast<size_t>(potreba));
  f.BlockRead(s.bajty.data(), s.bajty.size());
  f.Close();
  s.chyba = ChybaLosu(s.bajty);
  // Bytes that fail the check are dropped, so a caller cannot use them by mistake.
  if (!s.chyba.empty()) s.bajty.clear();
  return s;
}

std::string KratkySouborRadek1(int pocet) { return "Pocet losu v souboru je mensi nez pozadovanych " + NaStr(pocet); }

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
        // The range is tested before v is used as an index into videno, which is new for each
        // ticket: tickets may share numbers, but one ticket may not repeat its own.
        if (v < od || v > po) return kde + " holds " + NaStr(v) + ", outside " + NaStr(od) + ".." + NaStr(po);
        if (videno[static_cast<size_t>(v)]) return kde + " repeats " + NaStr(v);
        videno[static_cast<size_t>(v)] = true;
      }
    }
  }
  return {};
}

}  // namespace tahlos
