// The steps of one draw, so that each can be driven on its own.
#pragma once

#include <cstdint>

namespace tahlos {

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

// The full card with its waiting count, then the other figures in their
// order, each under its condition. CekBinOld is the count last shown.
void ZjistiFigury(uint16_t Poc, uint8_t Pismeno, uint8_t& CekBinOld);

// The bell duel on every twentieth draw, the wheel of fortune on every other fifth.
void BonusovaKola(uint16_t Poc, uint8_t Cislo);

// The pause between draws: first a stop if a figure was paid in this draw.
void PockejPoTahu();

}  // namespace tahlos
