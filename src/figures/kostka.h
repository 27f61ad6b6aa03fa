// The dice figure.
#pragma once

#include <cstdint>

namespace tahlos {

void ZjistiKostku();
void SmazVyhravaKostka(uint8_t poradi, uint8_t ktery);

}  // namespace tahlos
