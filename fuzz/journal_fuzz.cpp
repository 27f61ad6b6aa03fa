// The journal reader on any bytes: it never reads out of bounds, and what it
// accepts fits together (every index a resumed show takes from it is in
// range, and the game's course is a possible one) and reads back the same
// once written again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "journal/record.h"

namespace {

template <typename T>
void Put(std::string& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}

// The bytes as a journal's contents, under a header that fits them, so the
// reader gets past its checksum to the contents themselves.
std::string Wrapped(std::string_view contents) {
  std::string out = "TAHLOSJ\n";
  Put(out, tahlos::journal::kFormat);
  Put(out, static_cast<uint32_t>(contents.size()));
  Put(out, tahlos::journal::HashOf(contents));
  out.append(contents);
  return out;
}

// What an accepted journal must be: a course of the game a show can have
// had, checked here apart from the reader's own code.
bool Possible(const tahlos::journal::Record& r) {
  const tahlos::GameState& g = r.game;
  const int draws = r.Draws();
  int times[101] = {};
  for (int L = 1; L <= 5; ++L)
    for (int i = 1; i <= g.MaxRand[L]; ++i) ++times[g.Pole[L][i] <= 100 ? g.Pole[L][i] : 0];
  bool drawn[101] = {};
  for (int i = 1; i <= draws; ++i) {
    ++times[g.BoardBalls[i] <= 100 ? g.BoardBalls[i] : 0];
    drawn[g.BoardBalls[i] <= 100 ? g.BoardBalls[i] : 0] = true;
  }
  if (times[0] != 0) return false;
  for (int c = 1; c <= 100; ++c)
    if (times[c] != 1) return false;
  for (int t = 1; t <= g.PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int row = 1; row <= 5; ++row) {
        const int cell = g.Losy[t][c][row];
        const int number = cell > tahlos::Pricti ? cell - tahlos::Pricti : cell;
        if (number < 1 || number > 100 || (cell > tahlos::Pricti) != drawn[number]) return false;
      }
  const bool won[9] = {false, g.Linie1, g.RohyByly, g.Linie2, g.Sloupec, g.Cen_Kriz, g.Dia_Kriz, g.Bingo, g.Mozaika};
  for (int f = 1; f <= 8; ++f)
    if (won[f] != (g.FigureWonInDraw[f] >= 1 && g.FigureWonInDraw[f] <= draws)) return false;
  return g.DelayTime % 250 == 0 && g.WaitingShown.size() <= static_cast<size_t>(draws) + 1;
}

void Check(std::string_view bytes) {
  using namespace tahlos::journal;
  Defect vada = Defect::None;
  std::string why;
  const std::optional<Record> z = Decode(bytes, vada, why);
  if (!z) {
    if (vada == Defect::None || why.empty()) std::abort();
    return;
  }
  if (z->game.PocetLosu < 1 || z->game.PocetLosu > 20 || z->Draws() == 0 || z->Draws() > 100) std::abort();
  if (!Possible(*z)) std::abort();
  const std::optional<Record> again = Decode(Encode(*z), vada, why);
  if (!again || !(*again == *z)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (bytes.size() > 24) Check(Wrapped(bytes.substr(24)));
  return 0;
}
