// The four mouse cursor shapes.
#pragma once

#include "platform/host/host.h"

namespace tahlos {

using TCursor = CursorMasks;

extern const TCursor CursorTarget;
extern const TCursor CursorKolicek;
extern const TCursor CursorWinSipka;
extern const TCursor CursorMySipka;

}  // namespace tahlos
