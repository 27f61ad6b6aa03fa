// The wheel of fortune in its parts: the arithmetic of a spin and its
// outcome, the deck, the drawing and one spin.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tahlos::kolo {

constexpr int PocDil = 16;  // sectors, spokes and arrows
constexpr int kon = 35;     // slowing steps after the key press

// The label index 1..8 that sector 1..16 shows: opposite sectors share a label.
uint8_t IndexCeny(int sektor);

// The arrow at which the light stops when the key was noticed at arrow `zaznamenana`.
int ZastavovaciSipka(int zaznamenana);

// The extra wait of slowing step j (1..kon), in ms: 1.2 to the power j, rounded.
uint32_t CekaniZpomaleni(int j);

// Whether the wheel turns again after result Vysledek.
bool ToceniZnovu(uint8_t Vysledek, int PocBonus);

// The ticket's money after the final result; never wraps.
int32_t NovaHotovost(int32_t score, uint8_t Vysledek, int PocBonus);

// The cue names (after the cue prefix) that announce the final result.
std::vector<std::string> CueVysledku(uint8_t Vysledek, int PocBonus);

// Deals the next player from the deck KS / RandomKS, refilling it once empty.
uint8_t VylosujHrace();

// Draws the wheel in its window; leaves the window's drawing area set.
void KresliKolo();

// Lights (14) or switches off (0) the arrow of sector kt.
void RozsvitSipku(uint8_t color, int kt, double pol = 115);

struct Zastaveni {
  int sipka;        // arrow 1..16 left lit
  uint8_t vysledek; // its label index 1..8
};

// One spin on the drawn wheel: runs until a key, then slows down and stops.
Zastaveni Roztoc();

struct Toceni {
  Zastaveni posledni;
  int PocBonus;
};

// Spins until a result ends the round, with the cues between spins.
Toceni TocDokudNeskonci(const std::function<Zastaveni()>& roztoc);

// Credits the final result to ticket hrac with its cues and applause.
void Vyplat(uint8_t hrac, uint8_t Vysledek, int PocBonus);

}  // namespace tahlos::kolo
