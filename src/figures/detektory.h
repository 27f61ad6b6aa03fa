// The once-per-game figures and their award, and the full card's waiting count.
#pragma once

#include <cstdint>

namespace tahlos {

inline constexpr int32_t Money[9] = {0, 200000, 300000, 400000, 200000,
                                     500000, 500000, 1000000, 700000};

// The cells of a "Los cislo" strip: the winners it can show.
inline constexpr uint8_t PocetBunekPasu = 5;

// Writes a winner's ticket number into cell poradi of a box's strip; a
// winner past the last cell is not shown.
void VyhravaLos(uint8_t poradi, uint8_t ktery, uint8_t az3, uint8_t az2);

bool ZjistiLinii(uint8_t los, uint8_t kterou);
bool ZjistiSloupecek(uint8_t los, uint8_t ktery);

void ZjistiLinie1();
void ZjistiRohy();
void ZjistiLinie2();
void ZjistiSloupec();
void ZjistiCen_Kriz();
void ZjistiDia_Kriz();
void ZjistiBingo();
void ZjistiMozaiku();

uint8_t PocetZaplnenychPoli(uint8_t KteryLos);
uint8_t PocetCekajicichNaBingo();

}  // namespace tahlos
