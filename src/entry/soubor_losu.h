// The tickets file: 25 bytes a ticket, column B's five rows first, no header.
// Read here apart from the show's state: the show loads its tickets through
// it, and so does any program that needs the same tickets with the same
// checks (the cards).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tahlos {

constexpr int BajtuLosu = 25;  // bytes of one ticket in the file

// The first pocet tickets of a tickets file, or why they cannot be had.
struct SouborLosu {
  std::vector<uint8_t> bajty;  // 25 bytes a ticket in the file's layout, when loaded
  bool kratky = false;         // the file holds fewer than pocet tickets
  std::string chyba;           // one line: the file does not open, or a ticket is invalid
};

// Reads tickets 1..pocet of the file jmeno and checks them (ChybaLosu). A
// read failure after the open is a run-time error, as for every file.
SouborLosu NactiSouborLosu(std::string_view jmeno, int pocet);

// The two lines (without their line breaks) for a file shorter than pocet tickets.
std::string KratkySouborRadek1(int pocet);
inline constexpr std::string_view KratkySouborRadek2 = "*** program ukoncen ***";

// The line that stops the show for the tickets in the file's bytes (every
// whole 25 bytes a ticket): the first cell that is outside its column's
// numbers or repeats a number of its ticket; empty when every ticket is valid.
std::string ChybaLosu(std::span<const uint8_t> bajty);

}  // namespace tahlos
