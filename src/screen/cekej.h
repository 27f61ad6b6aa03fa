// Every wait of the show: pause, ticket view, pace keys and quit.
#pragma once

#include <cstdint>

namespace tahlos {

class Kernel;

void CekejNeboZrychli(bool stuj, uint16_t JakDlouho);

// Told as a stop begins, before the show waits in it: the main loop hands a
// stop inside a draw (a die's award, the wheel's result) on to its observer.
using PozorovatelStopu = void (*)();
void PozorujStopy(PozorovatelStopu pozorovatel);
void Stop(bool nakresli);
void DoYouWantToQuit();

// The colour at the STOP sign's middle as the picture stands (Red while the
// sign is up): what the window's trace reports of each present.
int StopSignColour(const Kernel& k);

}  // namespace tahlos
