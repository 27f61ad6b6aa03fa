#include "base/globals.h"

#include <algorithm>
#include <limits>

namespace tahlos {

std::array<TLos, PocetLosuMax + 1> Losy{};
int16_t PocetLosu = 0;
std::array<int32_t, PocetLosuMax + 1> Score{};
std::array<std::array<uint8_t, MaxCislo + 1>, 6> Pole{};
std::array<uint8_t, 6> MaxRand{};
bool RohyByly = false, Bingo = false, Linie1 = false, Linie2 = false;
bool Dia_Kriz = false, Cen_Kriz = false, Sloupec = false, Mozaika = false;
bool Cekani = false;
std::array<TMnozina, PocetLosuMax + 1> KostkaHozeno{};
int16_t KS = 0;
std::array<uint8_t, PocetLosuMax + 1> RandomKS{};
uint16_t DelayTime = 1000;
Faze Probiha = Faze::Zacatek;
uint8_t OcenovanaFigura = 0;
uint8_t HracKola = 0, VysledekKola = 0;
uint8_t PocetZvonku = 0, Hrac1 = 0, Hrac2 = 0;
bool Hraci = true;

void ResetGlobals() {
  Losy = {};
  PocetLosu = 0;
  Score = {};
  Pole = {};
  MaxRand = {};
  RohyByly = Bingo = Linie1 = Linie2 = false;
  Dia_Kriz = Cen_Kriz = Sloupec = Mozaika = false;
  Cekani = false;
  KostkaHozeno = {};
  KS = 0;
  RandomKS = {};
  DelayTime = 1000;
  Probiha = Faze::Zacatek;
  OcenovanaFigura = 0;
  HracKola = VysledekKola = 0;
  PocetZvonku = Hrac1 = Hrac2 = 0;
  Hraci = true;
}

namespace {
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t SatAdd(int32_t a, int64_t b) {
  // b is at most a 32-bit amount in practice; clamp it first so the sum cannot overflow.
  return Clamp32(static_cast<int64_t>(a) + std::clamp<int64_t>(b, INT64_MIN / 2, INT64_MAX / 2));
}

int32_t SatMul(int32_t a, int64_t b) {
  // Beyond +-2^31 any nonzero product saturates anyway, so clamping b keeps
  // the 64-bit product exact where it matters.
  const int64_t limit = int64_t{1} << 31;
  return Clamp32(static_cast<int64_t>(a) * std::clamp<int64_t>(b, -limit, limit));
}

}  // namespace tahlos
