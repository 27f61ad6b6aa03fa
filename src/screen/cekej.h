// Every wait of the show: pause, ticket view, pace keys and quit.
#pragma once

#include <cstdint>

namespace tahlos {

class Kernel;

// The pace keys change the pace between draws by this step, and no further.
constexpr uint16_t KrokTempa = 250;
constexpr uint16_t NejdelsiTempo = 65500;

void CekejNeboZrychli(bool stuj, uint16_t JakDlouho);
void Stop(bool nakresli);
void DoYouWantToQuit();

// The colour at the STOP sign's middle as the picture stands (Red while the
// sign is up): what the window's trace reports of each present.
int StopSignColour(const Kernel& k);

}  // namespace tahlos
