// Sound cues: the show names a wave file at every event; nothing plays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tahlos {

inline constexpr std::string_view Cesta = "d:\\tp70\\snd";

void Hraj(std::string_view co);
void LosCislo(uint8_t los);
void LosCisloA();
void Potlesk();

}  // namespace tahlos
