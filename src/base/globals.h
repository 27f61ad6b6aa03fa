// The state of the show that lives for the whole run, under its own names.
// Arrays are indexed from 1 as the show counts: index 0 is unused.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace tahlos {

constexpr int PocetLosuMax = 20;
constexpr int MaxCislo = 20;   // numbers per letter
constexpr int Pricti = 110;    // added to a cell when its number is drawn

// One ticket, [column 1..5 = B..O][row 1..5].
using TLos = std::array<std::array<uint8_t, 6>, 6>;
// A set of Byte (ticket numbers, dice faces).
using TMnozina = std::bitset<256>;

constexpr char Pis[] = " BINGO";  // Pis[1..5]

extern std::array<TLos, PocetLosuMax + 1> Losy;
extern int16_t PocetLosu;
extern std::array<int32_t, PocetLosuMax + 1> Score;

// The drum: Pole[L][1..MaxRand[L]] are the undrawn numbers of letter L.
extern std::array<std::array<uint8_t, MaxCislo + 1>, 6> Pole;
extern std::array<uint8_t, 6> MaxRand;

// Figures won in this game.
extern bool RohyByly, Bingo, Linie1, Linie2, Dia_Kriz, Cen_Kriz, Sloupec, Mozaika;
// A once-per-game figure was paid in this draw.
extern bool Cekani;
// Dice faces already paid to each ticket.
extern std::array<TMnozina, PocetLosuMax + 1> KostkaHozeno;

// The deck from which the wheel of fortune deals its player.
extern int16_t KS;
extern std::array<uint8_t, PocetLosuMax + 1> RandomKS;

// The pace between draws in ms.
extern uint16_t DelayTime;

// Which part of the show runs, set where each part begins and lasting until
// the next one does (a bonus round until the next draw), for those who
// follow the show beside it (the state model).
enum class Faze : uint8_t { Zacatek, Tah, KoloStesti, Zvonkohra, AbsolutniVitez, KonecneTitulky };
extern Faze Probiha;
// The figure whose award is announced and paid, as its prize index 1..8
// (Money); 0 before the game's first award.
extern uint8_t OcenovanaFigura;
// The wheel of fortune's ticket, and the sector kind its last spin stopped on.
extern uint8_t HracKola, VysledekKola;
// The bell duel's bells, its two contestants (the same ticket twice when
// only one plays) and whose turn it is (true: Hrac1's).
extern uint8_t PocetZvonku, Hrac1, Hrac2;
extern bool Hraci;

// Everything back to its start-of-program value.
void ResetGlobals();

// Money never wraps: additions and products saturate at the 32-bit limits.
int32_t SatAdd(int32_t a, int64_t b);
int32_t SatMul(int32_t a, int64_t b);

}  // namespace tahlos
