// The ticket generator: within each letter the twenty numbers are dealt like
// a deck of cards, refilled only when dealt out.
#pragma once

namespace tahlos {

// Deals would fail now and then with many tickets (the last cards of a deck
// may all be on the ticket already); the whole deal is then repeated.
constexpr int MaxPokusu = 1000;

// One deal of tickets 1..PocetLosu into Losy, columns sorted. False when a
// ticket found no free number (Losy is then partly dealt).
bool RozdejLosy();

// Seeds the generator, deals (up to pokusu times, one random sequence) and
// writes Soubor.
void VytvorLosy(int pokusu = MaxPokusu);

}  // namespace tahlos
