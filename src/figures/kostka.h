// The dice figure.
#pragma once

#include <cstdint>

namespace tahlos {

inline constexpr int32_t CenaBodu = 50000;  // paid per pip of the face thrown

void ZjistiKostku();
void SmazVyhravaKostka(uint8_t poradi, uint8_t ktery);

}  // namespace tahlos
