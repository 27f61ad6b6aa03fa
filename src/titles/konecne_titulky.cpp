// The closing credits: cards at a fixed pace, the cast, then the program ends.
#include "titles/konecne_titulky.h"

#include <array>

#include "base/cue.h"
#include "base/nastr.h"
#include "base/globals.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "titles/titulky.h"

namespace tahlos {

namespace {

constexpr const char* Autor = "Milos Kracik";
constexpr const char* Stanice = "TV Modra Vlna";
constexpr const char* Podekovani = "Marta Kolibova";

}  // namespace

// KonecneTitulky finds cards by their position here: three opening cards, one for each ticket,
// then the closing ones. Adding or removing an opening card means changing karetPredHraci too.
std::vector<Karta> KartyTitulku() {
  std::vector<Karta> karty = {
      {"You have played", "VORKAN BINGO II"},
      {"Based on the show by", Stanice},
      {"C A S T", "( In alphabetical order )"},
  };
  for (int o = 1; o <= PocetLosu; ++o) karty.push_back({"Player " + NaStr(o), ""});
  const std::vector<Karta> zaver = {
      {"Lottery cards made by", Autor},
      {"Sound Effects by", Autor},
      {"Visual Effects by", Autor},
      {"Screenplay by", std::string(Stanice) + " & " + Autor},
      {"Produced by", Autor},
      {"Directed by", Autor},
      {"Special thanks to", Podekovani},
      {"Distributed by", "Velmark Games Entertainment"},
      {"(c) Velmark Games Entertainment", "1996"},
      {"Coming soon", "VORKAN BINGO III"},
      {"Good Bye !", "See you next year !"},
  };
  karty.insert(karty.end(), zaver.begin(), zaver.end());
  return karty;
}

void SubTitul(const std::string& a, const std::string& b) {
  constexpr std::array<uint8_t, 4> BUp = {1, 9, 3, 11};
  constexpr std::array<uint8_t, 4> BDown = {4, 12, 8, 14};

  // The wait comes before the clearing, so it is the time the previous card stays on the screen.
  Delay(1500);
  ClearDevice();
  SetTextStyle(LCOMFont, HorizDir, 4);
  SetTextJustify(CenterText, CenterText);
  // Four layers, each 2 pixels further left and down, from (318, 222) to (312, 228); the last
  // colour ends on top.
  for (int i = 1; i <= 4; ++i) {
    SetColor(BUp[i - 1]);
    OutTextXY(320 - 2 * i, 220 + 2 * i, a);
  }
  for (int i = 1; i <= 4; ++i) {
    SetColor(BDown[i - 1]);
    OutTextXY(320 - 2 * i, 260 + 2 * i, b);
  }
}

// Does not return to its caller: it ends in Exit(0).
void KonecneTitulky() {
  Probiha = Faze::KonecneTitulky;
  const std::vector<Karta> karty = KartyTitulku();
  // The cards after which the credits hold or speak.
  const size_t prvni = 0;
  const size_t karetPredHraci = 3;
  // The index of the first card after the players: with four tickets the players are cards 3 to 6
  // and this is 7.
  const size_t vyrobce = karetPredHraci + static_cast<size_t>(PocetLosu);

  ClearDevice();
  for (size_t k = 0; k < karty.size(); ++k) {
    SubTitul(karty[k].a, karty[k].b);
    if (k == prvni) HrajSoubor(facts::kCreditsEnd);
    // Added to the 1500 ms at the start of the next SubTitul, so this card stands for 2500 ms.
    if (k == vyrobce) Delay(1000);
  }
  // No SubTitul follows the last card, so its time on the screen is given here.
  Delay(1000);
  HrajSoubor(facts::kCreditsGoodbye);
  Delay(3000);
  Exit(0);
}

}  // namespace tahlos
