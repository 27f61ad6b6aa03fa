#include "screen/zvuky.h"

#include "entry/nastr.h"
#include "platform/crt.h"
#include "platform/host.h"

namespace tahlos {

void Hraj(std::string_view co) { TheHost().Cue(co); }

void LosCislo(uint8_t los) {
  Hraj(std::string(Cesta) + "LOSCISLO.WAV");
  Hraj(std::string(Cesta) + NaStr(los) + ".WAV");
  Delay(50);
}

void LosCisloA() { Hraj(std::string(Cesta) + "a.WAV"); }

void Potlesk() { Hraj(std::string(Cesta) + "potlesk.wav"); }

}  // namespace tahlos
