#pragma once

namespace tahlos {

// One whole game, from the opening pause to the absolute winner.
void HlavniPrubeh();

}  // namespace tahlos
