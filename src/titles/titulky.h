#pragma once

namespace tahlos {

void Titulky();         // opening titles
void KonecneTitulky();  // closing credits; ends the program with status 0

}  // namespace tahlos
