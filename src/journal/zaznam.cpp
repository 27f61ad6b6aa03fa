/*
 * Turns a Zaznam into the journal's bytes and back, refusing bytes that are torn, altered or
 * inconsistent. Zapis has Obsah lay out the contents and puts mark, version, length and checksum
 * before them. Precti checks that header first, then hands the contents to Rozeber, which reads
 * the fields and has Souhlasi check their ranges. The layout carries no field names, so Obsah and
 * Rozeber must go through the same fields with the same widths in the same order.
 */
#include "journal/zaznam.h"

#include "platform/host/random.h"

namespace tahlos::journal {

namespace {

constexpr std::string_view kZnacka = "TAHLOSJ\n";
constexpr size_t kHlavicka = 8 + 4 + 4 + 8;  // mark, version, length, checksum
constexpr uint32_t kNejvic = 1 << 20;       // no journal comes near this

class Pisar {
 public:
  // Lowest byte first, whatever the machine's own order: a uint32_t 258 becomes 02 01 00 00. The
  // width is that of T, so the type of each argument is part of the format.
  template <typename T>
  void Cislo(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  }
  // The size goes ahead as four bytes, so that the reader knows where the run ends: "ab" is 02 00
  // 00 00 61 62.
  void Bajty(std::string_view b) {
    Cislo(static_cast<uint32_t>(b.size()));
    out_.append(b);
  }
  std::string& Text() { return out_; }

 private:
  std::string out_;
};

// Reads what Pisar wrote. A read past the end clears ok_ for good and yields zero or an empty
// view, so Rozeber can read on and ask Ok() later; a count that bounds a loop or an index must be
// checked sooner.
class Ctenar {
 public:
  explicit Ctenar(std::string_view in) : in_(in) {}
  template <typename T>
  T Cislo() {
    uint64_t v = 0;
    if (in_.size() < sizeof(T)) {
      ok_ = false;
      return T{};
    }
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{static_cast<uint8_t>(in_[i])} << (8 * i);
    in_.remove_prefix(sizeof(T));
    return static_cast<T>(v);
  }
  std::string_view Bajty() {
    const uint32_t n = Cislo<uint32_t>();
    if (!ok_ || in_.size() < n) {
      ok_ = false;
      return {};
    }
    const std::string_view b = in_.substr(0, n);
    in_.remove_prefix(n);
    return b;
  }
  bool Ok() const { return ok_; }
  bool Konec() const { return in_.empty(); }

 private:
  std::string_view in_;
  bool ok_ = true;
};

std::string_view Pohled(const std::vector<uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

std::vector<uint8_t> Vektor(std::string_view b) { return {b.begin(), b.end()}; }

std::string Obsah(const Zaznam& z) {
  Pisar p;
  p.Cislo(z.otisk);
  p.Cislo(z.PocetLosu);
  for (int t = 1; t <= z.PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) p.Cislo(z.Losy[t][c][r]);
  for (int L = 1; L <= 5; ++L) {
    p.Cislo(z.MaxRand[L]);
    for (int i = 1; i <= MaxCislo; ++i) p.Cislo(z.Pole[L][i]);
  }
  const bool vlajky[] = {z.RohyByly, z.Bingo,    z.Linie1,  z.Linie2, z.Dia_Kriz,
                         z.Cen_Kriz, z.Sloupec, z.Mozaika, z.Cekani};
  for (bool v : vlajky) p.Cislo(static_cast<uint8_t>(v));
  for (int t = 1; t <= z.PocetLosu; ++t) {
    p.Cislo(z.kostky[t]);
    p.Cislo(z.Score[t]);
    p.Cislo(z.RandomKS[t]);
  }
  p.Cislo(z.KS);
  p.Cislo(z.DelayTime);
  p.Bajty(z.generator);
  p.Cislo(z.hodiny);
  p.Cislo(z.den);
  p.Bajty(Pohled(z.tazena));
  p.Cislo(z.CekBinOld);
  p.Bajty(Pohled(z.cekajici));
  p.Cislo(static_cast<uint32_t>(z.vyhry.size()));
  for (const Vyhra& v : z.vyhry) {
    p.Cislo(v.figura);
    p.Bajty(Pohled(v.vitezove));
  }
  p.Cislo(static_cast<uint32_t>(z.kostka_psano.size()));
  for (auto [poradi, los] : z.kostka_psano) {
    p.Cislo(poradi);
    p.Cislo(los);
  }
  p.Cislo(z.ukazano);
  return std::move(p.Text());
}

bool JeLos(int v, int pocet) { return v >= 1 && v <= pocet; }

// The drum, the tickets and the course fit together: every index a reader
// takes from them is in range.
bool Souhlasi(const Zaznam& z) {
  const int n = z.PocetLosu;
  if (n < 1 || n > PocetLosuMax) return false;
  int vDzbanu = 0;
  for (int L = 1; L <= 5; ++L) {
    if (z.MaxRand[L] > MaxCislo) return false;
    vDzbanu += z.MaxRand[L];
    // Number v belongs to column (v - 1) / MaxCislo + 1. Zero needs its own test: the division
    // cuts toward zero, so 0 would pass for column 1. Only the first MaxRand[L] places count; the
    // rest are stored but not checked.
    for (int i = 1; i <= z.MaxRand[L]; ++i)
      if ((z.Pole[L][i] - 1) / MaxCislo + 1 != L || z.Pole[L][i] == 0) return false;
  }
  // Drawn numbers and those still in the drum make 100 together: with 37 drawn, the MaxRand counts
  // must sum to 63. tazena may not be empty, as its last entry is the ball on the neck.
  if (z.tazena.empty() || z.tazena.size() + static_cast<size_t>(vDzbanu) != 100) return false;
  for (uint8_t c : z.tazena)
    if (c < 1 || c > 100) return false;
  for (int t = 1; t <= n; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) {
        // Pricti is taken off first, so marked and unmarked numbers meet the same column rule.
        const int v = z.Losy[t][c][r] > Pricti ? z.Losy[t][c][r] - Pricti : z.Losy[t][c][r];
        if (v < 1 || (v - 1) / MaxCislo + 1 != c) return false;
      }
  if (z.KS < 1 || z.KS > n) return false;
  for (int k = 1; k <= z.KS; ++k)
    if (!JeLos(z.RandomKS[k], n)) return false;
  if (z.CekBinOld > n) return false;
  for (uint8_t c : z.cekajici)
    if (c > n) return false;
  for (const Vyhra& v : z.vyhry) {
    if (v.figura < 1 || v.figura > 8 || v.vitezove.empty()) return false;
    for (uint8_t t : v.vitezove)
      if (!JeLos(t, n)) return false;
  }
  for (auto [poradi, los] : z.kostka_psano)
    if (!JeLos(poradi, n) || !JeLos(los, n)) return false;
  return IsGeneratorState(z.generator);
}

std::optional<Zaznam> Rozeber(std::string_view obsah) {
  Ctenar c(obsah);
  Zaznam z;
  z.otisk = c.Cislo<uint64_t>();
  z.PocetLosu = c.Cislo<int16_t>();
  // Checked before the loops below, as PocetLosu bounds their indexes into fixed arrays.
  if (!c.Ok() || z.PocetLosu < 1 || z.PocetLosu > PocetLosuMax) return std::nullopt;
  for (int t = 1; t <= z.PocetLosu; ++t)
    for (int col = 1; col <= 5; ++col)
      for (int r = 1; r <= 5; ++r) z.Losy[t][col][r] = c.Cislo<uint8_t>();
  for (int L = 1; L <= 5; ++L) {
    z.MaxRand[L] = c.Cislo<uint8_t>();
    for (int i = 1; i <= MaxCislo; ++i) z.Pole[L][i] = c.Cislo<uint8_t>();
  }
  bool* vlajky[] = {&z.RohyByly, &z.Bingo,    &z.Linie1,  &z.Linie2, &z.Dia_Kriz,
                    &z.Cen_Kriz, &z.Sloupec, &z.Mozaika, &z.Cekani};
  for (bool* v : vlajky) *v = c.Cislo<uint8_t>() != 0;
  for (int t = 1; t <= z.PocetLosu; ++t) {
    z.kostky[t] = c.Cislo<uint8_t>();
    z.Score[t] = c.Cislo<int32_t>();
    z.RandomKS[t] = c.Cislo<uint8_t>();
  }
  z.KS = c.Cislo<int16_t>();
  z.DelayTime = c.Cislo<uint16_t>();
  z.generator = std::string(c.Bajty());
  z.hodiny = c.Cislo<uint32_t>();
  z.den = c.Cislo<uint64_t>();
  z.tazena = Vektor(c.Bajty());
  z.CekBinOld = c.Cislo<uint8_t>();
  z.cekajici = Vektor(c.Bajty());
  const uint32_t vyher = c.Cislo<uint32_t>();
  // Stops at eight entries or at the first failed read, so a wrong count cannot make the list grow
  // on; a count above eight is refused right after.
  for (uint32_t i = 0; c.Ok() && i < vyher && i < 8; ++i) {
    Vyhra v;
    v.figura = c.Cislo<uint8_t>();
    v.vitezove = Vektor(c.Bajty());
    z.vyhry.push_back(std::move(v));
  }
  if (vyher > 8) return std::nullopt;
  const uint32_t psano = c.Cislo<uint32_t>();
  if (psano > PocetLosuMax * PocetLosuMax) return std::nullopt;
  for (uint32_t i = 0; c.Ok() && i < psano; ++i) {
    const uint8_t poradi = c.Cislo<uint8_t>();
    const uint8_t los = c.Cislo<uint8_t>();
    z.kostka_psano.emplace_back(poradi, los);
  }
  z.ukazano = c.Cislo<uint32_t>();
  // Bytes left over are refused like missing ones, and Souhlasi sees only a complete reading.
  if (!c.Ok() || !c.Konec() || !Souhlasi(z)) return std::nullopt;
  return z;
}

}  // namespace

uint64_t Otisk(std::string_view bytes) {
  // FNV-1a, 64 bits.
  uint64_t h = 0xcbf29ce484222325ull;
  for (char ch : bytes) {
    // Through uint8_t first: where char is signed, a byte from 0x80 up would otherwise be widened
    // with ones and change the hash.
    h ^= static_cast<uint8_t>(ch);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Zapis(const Zaznam& z) {
  const std::string obsah = Obsah(z);
  Pisar p;
  p.Text() = std::string(kZnacka);
  p.Cislo(kVerze);
  p.Cislo(static_cast<uint32_t>(obsah.size()));
  p.Cislo(Otisk(obsah));
  p.Text() += obsah;
  return std::move(p.Text());
}

std::optional<Zaznam> Precti(std::string_view bytes, Vada& vada, std::string& why) {
  vada = Vada::Poskozeny;
  if (bytes.size() < kHlavicka || bytes.substr(0, kZnacka.size()) != kZnacka) {
    why = "not a journal of this program, or torn";
    return std::nullopt;
  }
  Ctenar c(bytes.substr(kZnacka.size()));
  const uint32_t verze = c.Cislo<uint32_t>();
  const uint32_t delka = c.Cislo<uint32_t>();
  const uint64_t soucet = c.Cislo<uint64_t>();
  // Tested before length and checksum, so a journal of another format is reported as Verze and not
  // as damaged.
  if (verze != kVerze) {
    vada = Vada::Verze;
    why = "written in format " + std::to_string(verze) + ", this program reads format " + std::to_string(kVerze);
    return std::nullopt;
  }
  const std::string_view obsah = bytes.substr(kHlavicka);
  // Catches a short file as well as bytes after the contents: a length of 500 needs a file of
  // exactly 524 bytes.
  if (delka > kNejvic || obsah.size() != delka) {
    why = "torn (" + std::to_string(obsah.size()) + " of " + std::to_string(delka) + " bytes)";
    return std::nullopt;
  }
  if (Otisk(obsah) != soucet) {
    why = "corrupt (its checksum does not match)";
    return std::nullopt;
  }
  std::optional<Zaznam> z = Rozeber(obsah);
  if (!z) {
    why = "corrupt (its contents do not fit together)";
    return std::nullopt;
  }
  vada = Vada::Zadna;
  return z;
}

}  // namespace tahlos::journal
