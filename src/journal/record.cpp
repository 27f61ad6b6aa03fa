#include "journal/record.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "figures/detektory.h"
#include "platform/host/random.h"
#include "screen/cekej.h"

namespace tahlos::journal {

namespace {

constexpr std::string_view kMark = "TAHLOSJ\n";
constexpr size_t kHeader = 8 + 4 + 4 + 8;  // mark, format, length, checksum
constexpr uint32_t kLargest = 1 << 20;     // no journal comes near this
constexpr uint32_t kLongestList = 4096;    // the longest list a show keeps is far shorter
static_assert(kLargestJournal == kHeader + kLargest);

template <typename T>
struct IsArray : std::false_type {};
template <typename T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsBitset : std::false_type {};
template <size_t N>
struct IsBitset<std::bitset<N>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

class Writer {
 public:
  template <typename T>
  void Number(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  }
  void Bytes(std::string_view b) {
    Number(static_cast<uint32_t>(b.size()));
    out_.append(b);
  }
  // Any part of the game's state, field by field.
  template <typename T>
  void Put(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      Number(static_cast<uint8_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
      Number(v);
    } else if constexpr (std::is_enum_v<T>) {
      Number(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (IsArray<T>::value) {
      for (const auto& e : v) Put(e);
    } else if constexpr (IsBitset<T>::value) {
      for (size_t i = 0; i < v.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t b = 0; b < 8 && i + b < v.size(); ++b)
          if (v.test(i + b)) byte = static_cast<uint8_t>(byte | 1u << b);
        Number(byte);
      }
    } else if constexpr (IsVector<T>::value) {
      Number(static_cast<uint32_t>(v.size()));
      for (const auto& e : v) Put(e);
    } else {
      T::ForEachField(v, [this](const auto& field) { this->Put(field); });
    }
  }
  std::string& Text() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <typename T>
  T Number() {
    uint64_t v = 0;
    if (in_.size() < sizeof(T)) {
      ok_ = false;
      return T{};
    }
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{static_cast<uint8_t>(in_[i])} << (8 * i);
    in_.remove_prefix(sizeof(T));
    return static_cast<T>(v);
  }
  std::string_view Bytes() {
    const uint32_t n = Number<uint32_t>();
    if (!ok_ || in_.size() < n) {
      ok_ = false;
      return {};
    }
    const std::string_view b = in_.substr(0, n);
    in_.remove_prefix(n);
    return b;
  }
  template <typename T>
  void Get(T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      v = Number<uint8_t>() != 0;
    } else if constexpr (std::is_integral_v<T>) {
      v = Number<T>();
    } else if constexpr (std::is_enum_v<T>) {
      v = static_cast<T>(Number<std::underlying_type_t<T>>());
    } else if constexpr (IsArray<T>::value) {
      for (auto& e : v) Get(e);
    } else if constexpr (IsBitset<T>::value) {
      for (size_t i = 0; i < v.size(); i += 8) {
        const auto byte = Number<uint8_t>();
        for (size_t b = 0; b < 8 && i + b < v.size(); ++b) v.set(i + b, (byte >> b & 1u) != 0);
      }
    } else if constexpr (IsVector<T>::value) {
      const auto n = Number<uint32_t>();
      if (n > kLongestList) ok_ = false;
      v.clear();
      for (uint32_t i = 0; ok_ && i < n; ++i) Get(v.emplace_back());
    } else {
      T::ForEachField(v, [this](auto& field) { this->Get(field); });
    }
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
  bool ok_ = true;
};

std::string Contents(const Record& r) {
  Writer w;
  w.Number(r.tickets_hash);
  w.Put(r.game);
  w.Number(r.CekBinOld);
  w.Number(static_cast<uint8_t>(r.zastavka));
  w.Bytes(r.generator);
  w.Number(r.clock_ms);
  w.Number(r.day_ms);
  return std::move(w.Text());
}

bool IsTicket(int v, int tickets) { return v >= 1 && v <= tickets; }

bool DrumFits(const GameState& g, int& in_drum) {
  in_drum = 0;
  for (int L = 1; L <= 5; ++L) {
    if (g.MaxRand[L] > MaxCislo) return false;
    in_drum += g.MaxRand[L];
    for (int i = 1; i <= g.MaxRand[L]; ++i)
      if ((g.Pole[L][i] - 1) / MaxCislo + 1 != L || g.Pole[L][i] == 0) return false;
  }
  return true;
}

bool TicketsFit(const GameState& g) {
  for (int t = 1; t <= g.PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) {
        const int v = g.Losy[t][c][r] > Pricti ? g.Losy[t][c][r] - Pricti : g.Losy[t][c][r];
        if (v < 1 || (v - 1) / MaxCislo + 1 != c) return false;
      }
  return true;
}

// What the screen showed: every ticket, cell and count a redraw takes from it
// is in range.
bool ScreenFits(const Record& r, int draws) {
  const GameState& g = r.game;
  const int n = g.PocetLosu;
  for (int i = 1; i < static_cast<int>(g.BoardBalls.size()); ++i)
    if ((i <= draws) != (g.BoardBalls[i] >= 1 && g.BoardBalls[i] <= 100) || (i > draws && g.BoardBalls[i] != 0))
      return false;
  if (r.CekBinOld > n) return false;
  for (uint8_t c : g.WaitingShown)
    if (c > n) return false;
  for (const StripWrite& s : g.StripsWritten)
    if (s.az3 > 4 || s.az2 < 1 || s.az2 > 2 || !IsTicket(s.poradi, PocetBunekPasu) || !IsTicket(s.ktery, n))
      return false;
  return true;
}

// The drum and the drawn numbers are 1..100, each exactly once; drawn tells
// which were drawn.
bool NumbersOnce(const GameState& g, int draws, std::bitset<101>& drawn) {
  std::bitset<101> seen;
  auto once = [&seen](int c) {
    if (c < 1 || c > 100 || seen.test(static_cast<size_t>(c))) return false;
    seen.set(static_cast<size_t>(c));
    return true;
  };
  for (int L = 1; L <= 5; ++L)
    for (int i = 1; i <= g.MaxRand[L]; ++i)
      if (!once(g.Pole[L][i])) return false;
  drawn.reset();
  for (int i = 1; i <= draws; ++i) {
    if (!once(g.BoardBalls[i])) return false;
    drawn.set(g.BoardBalls[i]);
  }
  return seen.count() == 100;
}

// A cell is marked exactly when its number has been drawn.
bool MarksFollowDraws(const GameState& g, const std::bitset<101>& drawn) {
  for (int t = 1; t <= g.PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int row = 1; row <= 5; ++row) {
        const int cell = g.Losy[t][c][row];
        if ((cell > Pricti) != drawn.test(static_cast<size_t>(cell > Pricti ? cell - Pricti : cell))) return false;
      }
  return true;
}

// Each figure's flag by its prize index (as Money and FigureWonInDraw).
std::array<bool, 9> FigureFlags(const GameState& g) {
  return {false, g.Linie1, g.RohyByly, g.Linie2, g.Sloupec, g.Cen_Kriz, g.Dia_Kriz, g.Bingo, g.Mozaika};
}

// A figure is won exactly when it has a draw it was won in, and only a won
// figure has paid anyone; each die's face likewise.
bool PrizesFit(const GameState& g, int draws) {
  const std::array<bool, 9> won = FigureFlags(g);
  for (int f = 1; f <= 8; ++f) {
    if (won[f] != (g.FigureWonInDraw[f] != 0) || g.FigureWonInDraw[f] > draws) return false;
    for (int t = 1; t <= PocetLosuMax; ++t)
      if (g.FigurePaid[f][t] < 0 || (g.FigurePaid[f][t] != 0 && (!won[f] || t > g.PocetLosu))) return false;
  }
  for (int t = 0; t <= PocetLosuMax; ++t) {
    for (size_t face = 0; face < g.KostkaHozeno[t].size(); ++face) {
      const bool paid = g.KostkaHozeno[t].test(face);
      if (paid && (t < 1 || t > g.PocetLosu || face < 1 || face > 6)) return false;
      if (face >= 1 && face <= 6 && (paid != (g.FaceWonInDraw[t][face] != 0) || g.FaceWonInDraw[t][face] > draws))
        return false;
    }
    // A ticket's money may go below 0 (a bell duel won with too many
    // tries); the credit it started with never does.
    if (g.StartingCredit[t] < 0) return false;
  }
  return true;
}

// The pace as the keys leave it: steps of theirs from 1000, within their limit.
bool PaceFits(uint16_t delay) { return delay % KrokTempa == 0 && delay <= NejdelsiTempo; }

// The lists the screen keeps grow by a bounded amount a draw: a waiting
// count at most once a draw (and once more as the full card goes), a strip's
// cell per winner of each figure and two (written, erased) per die thrown.
bool ListsFit(const GameState& g, int draws) {
  const size_t n = static_cast<size_t>(g.PocetLosu);
  const size_t d = static_cast<size_t>(draws);
  return g.WaitingShown.size() <= d + 1 && g.StripsWritten.size() <= 8 * n + 2 * n * d;
}

// A stop inside a draw comes only with its round: a die paid in that draw,
// a wheel on a fifth draw that is no duel's.
bool StopFits(const Record& r, int draws) {
  switch (r.zastavka) {
    case Zastavka::PoTahu:
      return true;
    case Zastavka::PoKostce:
      for (int t = 1; t <= r.game.PocetLosu; ++t)
        for (int face = 1; face <= 6; ++face)
          if (r.game.FaceWonInDraw[t][face] == draws) return true;
      return false;
    case Zastavka::PoKole:
      return draws % 5 == 0 && draws % 20 != 0;
  }
  return false;
}

// The drum, the tickets and the screen fit together: every index a reader
// takes from them is in range, and the course of the game is one a show can
// have had.
bool FitsTogether(const Record& r) {
  const GameState& g = r.game;
  const int n = g.PocetLosu;
  if (n < 1 || n > PocetLosuMax) return false;
  int in_drum = 0;
  if (!DrumFits(g, in_drum) || !TicketsFit(g)) return false;
  const int draws = r.Draws();
  if (draws == 0 || draws + in_drum != 100 || !ScreenFits(r, draws)) return false;
  std::bitset<101> drawn;
  if (!NumbersOnce(g, draws, drawn) || !MarksFollowDraws(g, drawn)) return false;
  if (!PrizesFit(g, draws) || !PaceFits(g.DelayTime) || !ListsFit(g, draws) || !StopFits(r, draws)) return false;
  if (g.Probiha > Faze::KonecneTitulky || g.OcenovanaFigura > 8 || g.PocetZvonku > 6) return false;
  for (uint8_t t : {g.HracKola, g.Hrac1, g.Hrac2})
    if (t > n) return false;
  if (g.KS < 1 || g.KS > n) return false;
  for (int k = 1; k <= g.KS; ++k)
    if (!IsTicket(g.RandomKS[k], n)) return false;
  return IsGeneratorState(r.generator);
}

std::optional<Record> Parse(std::string_view contents) {
  Reader in(contents);
  Record r;
  r.tickets_hash = in.Number<uint64_t>();
  in.Get(r.game);
  r.CekBinOld = in.Number<uint8_t>();
  r.zastavka = static_cast<Zastavka>(in.Number<uint8_t>());
  r.generator = std::string(in.Bytes());
  r.clock_ms = in.Number<uint32_t>();
  r.day_ms = in.Number<uint64_t>();
  if (!in.Ok() || !in.AtEnd() || !FitsTogether(r)) return std::nullopt;
  return r;
}

}  // namespace

bool IsJournal(std::string_view bytes) { return bytes.starts_with(kMark); }

bool HoldsTickets(const Record& record, const TLosy& tickets) {
  for (int t = 1; t <= record.game.PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int row = 1; row <= 5; ++row) {
        const int cell = record.game.Losy[t][c][row];
        if ((cell > Pricti ? cell - Pricti : cell) != tickets[t][c][row]) return false;
      }
  return true;
}

uint16_t Record::Draws() const { return DrawsOn(game.BoardBalls); }

uint64_t HashOf(std::string_view bytes) {
  // FNV-1a, 64 bits.
  uint64_t h = 0xcbf29ce484222325ull;
  for (char ch : bytes) {
    h ^= static_cast<uint8_t>(ch);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Encode(const Record& record) {
  const std::string contents = Contents(record);
  Writer w;
  w.Text() = std::string(kMark);
  w.Number(kFormat);
  w.Number(static_cast<uint32_t>(contents.size()));
  w.Number(HashOf(contents));
  w.Text() += contents;
  return std::move(w.Text());
}

std::optional<Record> Decode(std::string_view bytes, Defect& defect, std::string& why,
                             std::optional<uint64_t> file_size) {
  defect = Defect::Damaged;
  if (bytes.size() < kHeader || bytes.substr(0, kMark.size()) != kMark) {
    why = "not a journal of this program, or torn";
    return std::nullopt;
  }
  Reader in(bytes.substr(kMark.size()));
  const uint32_t format = in.Number<uint32_t>();
  const uint32_t length = in.Number<uint32_t>();
  const uint64_t checksum = in.Number<uint64_t>();
  if (format != kFormat) {
    defect = Defect::Format;
    why = "written in format " + std::to_string(format) + ", this program reads format " + std::to_string(kFormat);
    return std::nullopt;
  }
  const std::string_view contents = bytes.substr(kHeader);
  if (length <= kLargest && contents.size() > length) {
    const uint64_t held = std::max<uint64_t>(file_size.value_or(0), bytes.size()) - kHeader;
    why = "too long (" + std::to_string(held - length) + " bytes more than its " + std::to_string(length) +
          ")";
    return std::nullopt;
  }
  if (length > kLargest || contents.size() != length) {
    const uint64_t held = std::max<uint64_t>(file_size.value_or(0), bytes.size()) - kHeader;
    why = "torn (" + std::to_string(held) + " of " + std::to_string(length) + " bytes)";
    return std::nullopt;
  }
  if (HashOf(contents) != checksum) {
    why = "corrupt (its checksum does not match)";
    return std::nullopt;
  }
  std::optional<Record> r = Parse(contents);
  if (!r) {
    why = "corrupt (its contents do not fit together)";
    return std::nullopt;
  }
  defect = Defect::None;
  return r;
}

}  // namespace tahlos::journal
