// The steps of one draw, so that each can be driven on its own.
#pragma once

#include <cstdint>

#include "base/globals.h"
#include "screen/dzban.h"

namespace tahlos {

// The main loop's own course: what it keeps between its steps.
struct StavPrubehu {
  uint16_t Poc = 0;       // balls drawn so far
  uint8_t Pismeno = 0;    // the letter and number of the last ball
  uint8_t Cislo = 0;
  uint8_t CekBinOld = 0;  // the waiting count last worked out
};

// The stops at which the audience sees a draw stand still: its pause, the
// draw's work all done (and the last pause, after the absolute winner), and
// the stops inside it that end a dice award and a wheel of fortune.
enum class Zastavka : uint8_t { PoTahu, PoKostce, PoKole };

// An observer (the journal) is told at each stop, before it begins; it reads
// the show's state and changes nothing.
using PozorovatelTahu = void (*)(const StavPrubehu&, Zastavka);
void PozorujTahy(PozorovatelTahu pozorovatel);

// One draw up to its pause and the next ball's start; false once the game has
// ended (the full card, or an empty drum).
bool Tahni(StavPrubehu& p, Obraz& Koule1);

// The drawn ball (p.Cislo of letter p.Pismeno) rises out of the drum onto
// its neck; Koule1 keeps what it covers.
void BallOnNeck(const StavPrubehu& p, Obraz& Koule1);

// Goes on with a game taken up at stop z of draw p.Poc, whose ball Koule1
// stands on the neck: the stop begins anew, the rest of the draw follows as
// it would have (the figures after a die, the wheel), then the game runs on
// to its end.
void PokracujPoTahu(StavPrubehu p, Obraz Koule1, Zastavka z);

// A fresh game: full drum, no figure won, no dice paid, a full wheel deck,
// and the generator seeded from the clock.
void PripravHru();

// The first letter from Pismeno on (B, I, N, G, O, B, ...) that still has
// balls in the drum; 0 when the drum is empty.
uint8_t NeprazdnePismeno(uint8_t Pismeno);

// Draws a letter, then a ball of it, and takes the ball out of the drum.
// False (and nothing drawn) when the drum is empty.
bool VylosujKouli(uint8_t& Pismeno, uint8_t& Cislo);

// Marks the number on every ticket in play (only the letter's column holds it).
void OznacCislo(uint8_t Pismeno, uint8_t Cislo);

// The letter cue, then the number cues.
void OhlasKouli(uint8_t Pismeno, uint8_t Cislo);

// The full card with its waiting count, the dice, then the other figures in
// their order, each under its condition. p.CekBinOld is the count last shown.
void ZjistiFigury(StavPrubehu& p);

// The figures after the dice, in their order.
void FiguryPoKostce(uint16_t Poc, uint8_t Pismeno);

// The bell duel on every twentieth draw, the wheel of fortune on every other fifth.
void BonusovaKola(const StavPrubehu& p);
// The round that draw Poc brings: Faze::Zvonkohra, Faze::KoloStesti, or
// Faze::Tah for none.
Faze RoundOfDraw(uint16_t Poc);

// The pause between draws: first a stop if a figure was paid in this draw.
void PockejPoTahu();

}  // namespace tahlos
