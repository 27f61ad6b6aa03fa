// The template check and placeholder scan on any bytes: what it accepts must
// be the first 25 placeholders in row order and the first W after them, all
// inside the image, and filling in a ticket changes only those 52 bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/globals.h"
#include "entry/works.h"

namespace {

using namespace tahlos;

bool Pismeno(uint8_t b) { return b == 'C' || b == 'H' || b == 'J' || b == 'P' || b == 'Q'; }

// The placeholders found the plain way (0-based); false when not all are there.
bool Najdi(const std::vector<uint8_t>& PP, std::vector<size_t>& pozice) {
  size_t od = 0;
  for (int bin = 1; bin <= 25; ++bin) {
    const uint8_t cislice = static_cast<uint8_t>('0' + (bin - 1) / 5 + 1);
    size_t p = od;
    while (p + 1 < PP.size() && !(Pismeno(PP[p]) && PP[p + 1] == cislice)) ++p;
    if (p + 1 >= PP.size()) return false;
    pozice.push_back(p);
    od = p + 1;
  }
  size_t w = od;
  while (w < PP.size() && PP[w] != 'W') ++w;
  if (w == PP.size()) return false;
  pozice.push_back(w);
  return true;
}

void Los1() {
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) Losy[1][c][r] = static_cast<uint8_t>((c - 1) * 20 + r * 4);  // 100 in O row 5
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> PP(data, data + size);
  TPozice Pozice{};
  const Sablona s = RozeberSablonu(PP, Pozice);
  if (size > static_cast<size_t>(MaxSablona)) {
    if (s != Sablona::PrilisVelka) std::abort();
    return 0;
  }
  std::vector<size_t> ocekavane;
  const bool nalezeno = Najdi(PP, ocekavane);
  if (!nalezeno) {
    if (s != Sablona::BezPozic) std::abort();
    return 0;
  }
  const bool na_konci = ocekavane[25] + 1 == size;
  if (s != (na_konci ? Sablona::PoleNaKonci : Sablona::Dobra)) std::abort();
  if (na_konci) return 0;
  for (size_t i = 0; i < 26; ++i)
    if (static_cast<size_t>(Pozice[i + 1]) != ocekavane[i] + 1) std::abort();
  Los1();
  const std::vector<uint8_t> pred = PP;
  DoplnLos(PP, Pozice, 1);
  if (PP.size() != pred.size()) std::abort();
  std::vector<bool> pole(size, false);
  for (size_t i = 0; i < 26; ++i) pole[ocekavane[i]] = pole[ocekavane[i] + 1] = true;
  for (size_t i = 0; i < size; ++i) {
    if (!pole[i] && PP[i] != pred[i]) std::abort();
    if (pole[i] && (PP[i] < '0' || PP[i] > '9')) std::abort();
  }
  return 0;
}
