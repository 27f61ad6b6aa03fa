// What the journal holds: the game at the pause after a draw, with as much
// of the course that led there as the screen still shows, in a file format
// of its own (a version, the length and a checksum before the contents).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/globals.h"

namespace tahlos::journal {

inline constexpr uint32_t kVerze = 1;

// One once-per-game figure as it was won: its prize index (1..8, as Money)
// and its winners in the order the strip shows them.
struct Vyhra {
  uint8_t figura = 0;
  std::vector<uint8_t> vitezove;
  bool operator==(const Vyhra&) const = default;
};

struct Zaznam {
  // Whose show: the tickets file's bytes (a hash) and the tickets in play.
  uint64_t otisk = 0;
  int16_t PocetLosu = 0;

  // The game's state, under the show's names.
  std::array<TLos, PocetLosuMax + 1> Losy{};
  std::array<std::array<uint8_t, MaxCislo + 1>, 6> Pole{};
  std::array<uint8_t, 6> MaxRand{};
  bool RohyByly = false, Bingo = false, Linie1 = false, Linie2 = false;
  bool Dia_Kriz = false, Cen_Kriz = false, Sloupec = false, Mozaika = false;
  bool Cekani = false;
  std::array<uint8_t, PocetLosuMax + 1> kostky{};  // bit k: face k paid (KostkaHozeno)
  std::array<int32_t, PocetLosuMax + 1> Score{};
  int16_t KS = 0;
  std::array<uint8_t, PocetLosuMax + 1> RandomKS{};
  uint16_t DelayTime = 0;
  std::string generator;  // the random generator's state
  uint32_t hodiny = 0;    // the clock at the pause, ms
  uint64_t den = 0;       // the time of day then, ms

  // The course, as the screen shows it.
  std::vector<uint8_t> tazena;    // the numbers in the order drawn; the last is on the neck
  uint8_t CekBinOld = 0;          // the waiting count last worked out
  std::vector<uint8_t> cekajici;  // the waiting counts shown, in order
  std::vector<Vyhra> vyhry;       // the figures won, in the order won
  // Ticket numbers written into the dice strip and erased again: (cell, ticket).
  std::vector<std::pair<uint8_t, uint8_t>> kostka_psano;
  uint32_t ukazano = 0;           // bit t: ticket t's amount is on the money board

  bool operator==(const Zaznam&) const = default;
};

// The file's bytes.
std::string Zapis(const Zaznam& z);

// Why bytes are no journal to go on from.
enum class Vada { Zadna, Verze, Poskozeny };

// The journal in the bytes; why says what is wrong otherwise.
std::optional<Zaznam> Precti(std::string_view bytes, Vada& vada, std::string& why);

// The hash of a file's bytes that names its tickets.
uint64_t Otisk(std::string_view bytes);

}  // namespace tahlos::journal
