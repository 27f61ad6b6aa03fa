// Every wait of the show: pause, ticket view, pace keys and quit.
#pragma once

#include <cstdint>

namespace tahlos {

void CekejNeboZrychli(bool stuj, uint16_t JakDlouho);
void Stop(bool nakresli);
void DoYouWantToQuit();

}  // namespace tahlos
