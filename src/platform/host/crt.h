// The keyboard and the delay as the show calls them, over the host.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

namespace tahlos {

inline void Delay(uint32_t ms) { TheHost().Delay(ms); }
inline bool KeyPressed() { return TheHost().KeyPressed(); }
// One byte of a key: a character (code page 852), or 0 and then the scan code.
inline char ReadKey() { return static_cast<char>(TheHost().ReadKey()); }

}  // namespace tahlos
