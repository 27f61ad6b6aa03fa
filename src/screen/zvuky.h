// The show's spoken announcements built on the cue hook.
#pragma once

#include <cstdint>

#include "base/cue.h"

namespace tahlos {

void LosCislo(uint8_t los);
void LosCisloA();
void Potlesk();

}  // namespace tahlos
