// The bell duel's arithmetic, apart from its drawing and its mouse loop.
#pragma once

#include <cstdint>

namespace tahlos::zvonky {

// The ticket that opens the duel: the drawn number taken round the tickets in play.
uint8_t PrvniSoutezici(uint8_t Cislo);

// The bell position under the cursor's x, 1..6 over the duel's cursor range.
uint8_t GetPosition(int16_t Hor);

// What the winner gains: pocet x (pocet - PocetVymen + 1) x 5000. Zero or
// negative once the wrong guesses outnumber the bells.
int64_t Vyhra(uint8_t pocet, int PocetVymen);

}  // namespace tahlos::zvonky
