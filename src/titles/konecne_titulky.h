// The cards of the closing credits.
#pragma once

#include <string>
#include <vector>

namespace tahlos {

struct Karta {
  std::string a;  // upper line
  std::string b;  // lower line
};

// All cards in order, one player card per ticket in play.
std::vector<Karta> KartyTitulku();

// Shows one card after the previous one has stood its time.
void SubTitul(const std::string& a, const std::string& b);

}  // namespace tahlos
