// The tickets file: 25 bytes a ticket, column B's five rows first, no header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tahlos {

constexpr int BajtuLosu = 25;  // bytes of one ticket in the file

// The tickets file named on the command line (a host path).
extern std::string Soubor;

// Loads tickets 1..PocetLosu from Soubor into Losy and checks them.
void InitLosy();

// Stops with one line naming the first cell that is outside its column's
// numbers or repeats a number of its ticket.
void KontrolujLosy();

// The line KontrolujLosy stops with, for the tickets in the file's bytes
// (every whole 25 bytes a ticket, in the file's layout); empty when every
// ticket is valid.
std::string ChybaLosu(std::span<const uint8_t> bajty);

}  // namespace tahlos
