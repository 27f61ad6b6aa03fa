// The spreadsheet export: one copy of a template per ticket, with the
// template's 26 two-byte placeholders overwritten by the ticket's numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tahlos {

constexpr int MaxSablona = 32767;  // the largest template the export takes

// Positions (1-based) of the 25 cell placeholders in row order, then of the
// ticket-number field.
using TPozice = std::array<int, 27>;

// Finds the placeholders: a letter of C H J P Q followed by the digit of the
// row still being filled, the first five of row 1, then of row 2 and so on;
// then the first W after them. False when they are not all there.
bool NajdiPozice(const std::vector<uint8_t>& PP, TPozice& Pozice);

enum class Sablona { Dobra, PrilisVelka, BezPozic, PoleNaKonci };

// Checks a whole template image: no larger than MaxSablona, all placeholders
// found, and the ticket-number field not starting at the last byte. Fills
// Pozice when it is Dobra.
Sablona RozeberSablonu(const std::vector<uint8_t>& PP, TPozice& Pozice);

// Writes ticket los into the placeholders of the image.
void DoplnLos(std::vector<uint8_t>& PP, const TPozice& Pozice, int los);

// Writes d:\tp70\sndVORKAN01.WKS .. for tickets 1..PocetLosu from
// d:\tp70\sndVORKAN.WKS. The files are all made before any of them
// replaces an old one, so a stop on the way leaves the old ones.
void MSWorks40();

// Before any tool runs: stops as MSWorks40 would for a bad template or an
// export it may not write, so a run that cannot export writes nothing.
void OverMSWorks40();

// The template's name and the export's name for ticket los (DOS paths).
std::string JmenoSablony();
std::string JmenoVystupu(int los);

}  // namespace tahlos
