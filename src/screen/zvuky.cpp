#include "screen/zvuky.h"

#include "base/nastr.h"
#include "platform/host/crt.h"

namespace tahlos {

void LosCislo(uint8_t los) {
  HrajSoubor("LOSCISLO.WAV");
  HrajSoubor(NaStr(los) + ".WAV");
  Delay(50);
}

void LosCisloA() { HrajSoubor("a.WAV"); }

void Potlesk() { HrajSoubor("potlesk.wav"); }

}  // namespace tahlos
