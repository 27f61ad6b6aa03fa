// The similarity report: how many numbers every pair of tickets shares.
#pragma once

#include <cstdint>

namespace tahlos {

// The count of numbers tickets l1 and l2 have in common (0..25).
uint8_t ZjistiKvalituLosu(uint8_t l1, uint8_t l2);

// Writes one line a pair, paged 24 lines at a time, then the largest count.
void ZjistiKvalituVsechLosu();

}  // namespace tahlos
