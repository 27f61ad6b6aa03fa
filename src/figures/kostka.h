// The dice figure.
#pragma once

#include <array>
#include <cstdint>

#include "base/globals.h"

namespace tahlos {

inline constexpr int32_t CenaBodu = 50000;  // paid per pip of the face thrown

// The tickets paid for a die in one draw, and the face each threw.
struct HodKostkou {
  TMnozina M;
  std::array<uint8_t, PocetLosuMax + 1> Cifra{};
};

// The whole award: the faces paid, the stop, the strip cleared again.
void ZjistiKostku();

// The award up to its stop: the tickets that throw a face they have not been
// paid yet are paid and announced (none: nothing happens).
HodKostkou VyplatKostku();

// After the stop: the thrown faces back to green, the strip's numbers erased.
void UklidKostku(const HodKostkou& hod);

// The award made in draw `tah`, as the course of the game records it.
HodKostkou HodVTahu(uint16_t tah);

void SmazVyhravaKostka(uint8_t poradi, uint8_t ktery);

}  // namespace tahlos
