// The show's tickets: loaded from the tickets file into Losy.
#pragma once

#include <string>

#include "entry/soubor_losu.h"

namespace tahlos {

// The tickets file named on the command line (a host path).
extern std::string Soubor;

// Loads tickets 1..PocetLosu from Soubor into Losy and checks them.
void InitLosy();

// Stops with one line naming the first cell that is outside its column's
// numbers or repeats a number of its ticket.
void KontrolujLosy();

}  // namespace tahlos
