#include "journal/journal.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/nastr.h"
#include "base/globals.h"
#include "draw/tah.h"
#include "entry/losy.h"
#include "figures/detektory.h"
#include "figures/kostka.h"
#include "screen/svetla.h"
#include "figures/vzory.h"
#include "journal/zaznam.h"
#include "platform/io/console.h"
#include "platform/host/crt.h"
#include "platform/io/durable.h"
#include "platform/kernel/graph.h"
#include "platform/host/host.h"
#include "platform/host/random.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"
#include "screen/deska.h"
#include "screen/dzban.h"
#include "screen/score.h"

namespace tahlos::journal {

namespace {

// A once-per-game figure as the journal sees it: its pattern and flag, and
// where the panel shows it.
struct Figura {
  uint8_t penize;  // index into Money
  bool (*vzor)(const TLos&);
  bool* vyhrano;
  bool Zaznam::*zapsano;
  uint8_t ktery, cast;  // box row and column
  void (*ikona)(uint8_t);
};

// In the order the main loop looks for them: the full card first.
const std::array<Figura, 8>& Figury() {
  static const std::array<Figura, 8> figury = {{
      {7, VzorBingo, &Bingo, &Zaznam::Bingo, 3, 2, SvetloBingo},
      {2, VzorRohy, &RohyByly, &Zaznam::RohyByly, 2, 1, SvetloRohy},
      {1, VzorLinie1, &Linie1, &Zaznam::Linie1, 1, 1, SvetloLinie},
      {3, VzorLinie2, &Linie2, &Zaznam::Linie2, 3, 1, Svetlo2Linie},
      {5, VzorCenKriz, &Cen_Kriz, &Zaznam::Cen_Kriz, 1, 2, SvetloCenKriz},
      {6, VzorDiaKriz, &Dia_Kriz, &Zaznam::Dia_Kriz, 2, 2, SvetloDiaKriz},
      {4, VzorSloupec, &Sloupec, &Zaznam::Sloupec, 4, 1, SvetloSloupec},
      {8, VzorMozaika, &Mozaika, &Zaznam::Mozaika, 4, 2, SvetloMozaika},
  }};
  return figury;
}

const Figura& FiguraZaCenu(uint8_t penize) {
  for (const Figura& f : Figury())
    if (f.penize == penize) return f;
  return Figury()[0];
}

struct Denik {
  std::string cesta;
  bool pise = false;                     // this show writes the journal
  std::unique_ptr<DurableWriter> pisar;  // the disk's time is not the show's
  Zaznam z;                              // the game at the last pause, with its course
};

Denik& D() {
  static Denik denik;
  return denik;
}

uint8_t Kostky(int t) {
  uint8_t bity = 0;
  for (int k = 1; k <= 6; ++k)
    if (KostkaHozeno[t].test(k)) bity = static_cast<uint8_t>(bity | 1u << k);
  return bity;
}

// The money board shows an amount once it has been written: a digit always
// stands in the rightmost box.
bool CastkaUkazana(int t) {
  const int dx = t > 10 ? 106 : 0;
  const int r = t > 10 ? t - 10 : t;
  const int x0 = 230 + dx + 76, y0 = 16 * r - 11;
  for (int y = y0 + 1; y < y0 + 10; ++y)
    for (int x = x0 + 1; x < x0 + 10; ++x)
      if (Gr().At(x, y) == White) return true;
  return false;
}

// What this draw added to the course the screen shows.
void Sleduj(Zaznam& z, const StavPrubehu& p) {
  if (p.Poc == z.tazena.size() + 1) z.tazena.push_back(p.Cislo);
  for (const Figura& f : Figury()) {
    if (!*f.vyhrano || z.*f.zapsano) continue;
    Vyhra v{f.penize, {}};
    for (int t = 1; t <= PocetLosu; ++t)
      if (f.vzor(Losy[t])) v.vitezove.push_back(static_cast<uint8_t>(t));
    z.vyhry.push_back(std::move(v));
  }
  uint8_t poradi = 0;
  for (int t = 1; t <= PocetLosu; ++t) {
    if ((Kostky(t) & ~z.kostky[t]) == 0) continue;
    const std::pair<uint8_t, uint8_t> psano{++poradi, static_cast<uint8_t>(t)};
    if (std::find(z.kostka_psano.begin(), z.kostka_psano.end(), psano) == z.kostka_psano.end())
      z.kostka_psano.push_back(psano);
  }
  if (p.CekBinOld != z.CekBinOld) z.cekajici.push_back(Bingo ? 0 : p.CekBinOld);
  z.CekBinOld = p.CekBinOld;
  for (int t = 1; t <= PocetLosu; ++t)
    if (CastkaUkazana(t)) z.ukazano |= 1u << t;
}

void Snimek(Zaznam& z) {
  z.PocetLosu = PocetLosu;
  for (int t = 1; t <= PocetLosu; ++t) {
    z.Losy[t] = Losy[t];
    z.kostky[t] = Kostky(t);
    z.Score[t] = Score[t];
    z.RandomKS[t] = RandomKS[t];
  }
  z.Pole = Pole;
  z.MaxRand = MaxRand;
  z.RohyByly = RohyByly, z.Bingo = Bingo, z.Linie1 = Linie1, z.Linie2 = Linie2;
  z.Dia_Kriz = Dia_Kriz, z.Cen_Kriz = Cen_Kriz, z.Sloupec = Sloupec, z.Mozaika = Mozaika;
  z.Cekani = Cekani;
  z.KS = KS;
  z.DelayTime = DelayTime;
  z.hodiny = TheHost().Millis();
  z.den = TheHost().TimeOfDayMs();
}

void Obnov(const Zaznam& z) {
  for (int t = 1; t <= PocetLosu; ++t) {
    Losy[t] = z.Losy[t];
    KostkaHozeno[t].reset();
    for (int k = 1; k <= 6; ++k)
      if (z.kostky[t] & 1u << k) KostkaHozeno[t].set(k);
    Score[t] = z.Score[t];
    RandomKS[t] = z.RandomKS[t];
  }
  Pole = z.Pole;
  MaxRand = z.MaxRand;
  RohyByly = z.RohyByly, Bingo = z.Bingo, Linie1 = z.Linie1, Linie2 = z.Linie2;
  Dia_Kriz = z.Dia_Kriz, Cen_Kriz = z.Cen_Kriz, Sloupec = z.Sloupec, Mozaika = z.Mozaika;
  Cekani = z.Cekani;
  KS = z.KS;
  DelayTime = z.DelayTime;
}

void NahlasSelhani() {
  Denik& d = D();
  if (!d.pisar) return;
  if (const std::optional<std::string> proc = d.pisar->TakeFailure()) {
    Warn("Journal " + d.cesta + " cannot be written: " + *proc + "; the show goes on without it");
  }
}

// One line naming a journal this show does not go on from.
bool Nechej(const std::string& proc) {
  Warn("Journal " + D().cesta + " " + proc + ": not resumed, left as it is (this show keeps no journal)");
  D().pise = false;
  return false;
}

std::string Cas(uint32_t ms) {
  const uint32_t s = ms / 1000;
  return NaStr(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + NaStr(s % 60);
}

enum class Odpoved { Pokracuj, Nova, Zadna };

Odpoved Chce(const Zaznam& z) {
  switch (GetSettings().resume) {
    case Resume::Yes:
      return Odpoved::Pokracuj;
    case Resume::No:
      return Odpoved::Nova;
    case Resume::Ask:
      break;
  }
  TextColor(15);
  WriteLn("Prerusena hra po " + NaStr(static_cast<int32_t>(z.tazena.size())) + ". tahu, " + Cas(z.hodiny) +
          " od zacatku (" + D().cesta + ")");
  TextColor(7);
  WriteLn("Pokracovat v ni? ( 'a' = ano, jina klavesa = nova hra )");
  const char ch = ReadKey();
  // Nobody at the keys (a launcher, a closed input): the interrupted show is
  // not thrown away unasked.
  if (TerminalInputEnded()) return Odpoved::Zadna;
  return ch == 'a' || ch == 'A' ? Odpoved::Pokracuj : Odpoved::Nova;
}

}  // namespace

std::string Cesta() {
  const std::string& nastaveni = GetSettings().journal;
  return nastaveni.empty() ? Soubor + ".show" : nastaveni;
}

void ZapomenStarouHru() { RemoveFile(Cesta()); }

bool NabidniPokracovani() {
  Denik& d = D();
  Dopis();
  d = Denik{};
  d.cesta = Cesta();
  d.pise = true;
  RemoveStaleTemporaries(d.cesta);
  std::string proc;
  const std::optional<std::string> bajty = ReadWhole(d.cesta, proc);
  if (!bajty) return false;
  if (!proc.empty()) return Nechej("cannot be read (" + proc + ")");
  Vada vada = Vada::Zadna;
  std::optional<Zaznam> z = Precti(*bajty, vada, proc);
  if (!z) return Nechej("is " + proc);
  std::string chyba;
  const std::optional<std::string> losy = ReadWhole(Soubor, chyba);
  if (!losy || z->otisk != Otisk(*losy)) return Nechej("is for other tickets");
  if (z->PocetLosu != PocetLosu)
    return Nechej("is for a show of " + NaStr(z->PocetLosu) + " tickets, not " + NaStr(PocetLosu));
  switch (Chce(*z)) {
    case Odpoved::Zadna:
      return Nechej("got no answer (the input ended; TAHLOS_RESUME=yes goes on with it)");
    case Odpoved::Nova:
      RemoveFile(d.cesta);
      return false;
    case Odpoved::Pokracuj:
      break;
  }
  RestoreGeneratorState(z->generator);
  Obnov(*z);
  d.z = std::move(*z);
  return true;
}

void PoTahu(const StavPrubehu& p) {
  Denik& d = D();
  Sleduj(d.z, p);
  Snimek(d.z);
  if (!d.pisar) d.pisar = std::make_unique<DurableWriter>(d.cesta);
  // The generator's text is long in the making: the writer's thread makes it.
  d.pisar->Put([z = d.z, generator = GeneratorCopy()]() mutable {
    z.generator = GeneratorText(generator);
    return Zapis(z);
  });
  NahlasSelhani();
}

void Zacni() {
  Denik& d = D();
  if (!d.pise) return;
  std::string chyba;
  if (d.z.tazena.empty()) d.z.otisk = Otisk(ReadWhole(Soubor, chyba).value_or(""));
  PozorujTahy(PoTahu);
}

void PokracujVeHre() {
  const Zaznam& z = D().z;
  for (int t = 1; t <= PocetLosu; ++t)
    if (z.ukazano & 1u << t) ZvysScore(static_cast<uint8_t>(t));
  const auto pocet = static_cast<uint16_t>(z.tazena.size());
  for (uint16_t i = 1; i <= pocet; ++i) {
    const uint8_t c = z.tazena[i - 1];
    PridejDoDesitky((i - 1) / 10 + 1, (i - 1) % 10 + 1, c, Pis[(c - 1) / MaxCislo + 1]);
  }
  KresliCisloTahu(static_cast<uint8_t>(pocet));
  for (const Vyhra& v : z.vyhry) {
    const Figura& f = FiguraZaCenu(v.figura);
    FrameComponent(f.ktery, f.cast, 4, BActive);
    f.ikona(14);
    for (size_t k = 0; k < v.vitezove.size(); ++k)
      VyhravaLos(static_cast<uint8_t>(k + 1), v.vitezove[k], f.ktery, f.cast);
  }
  for (auto [poradi, los] : z.kostka_psano) {
    VyhravaLos(poradi, los, 0, 2);
    SmazVyhravaKostka(poradi, los);
  }
  for (uint8_t c : z.cekajici) Cekajici(c);

  StavPrubehu p;
  p.Poc = pocet;
  p.Cislo = z.tazena.back();
  p.Pismeno = static_cast<uint8_t>((p.Cislo - 1) / MaxCislo + 1);
  p.CekBinOld = z.CekBinOld;
  Obraz Koule1;
  KresliKouli(100, 430, 2, 25, p.Cislo, Pis[p.Pismeno]);
  VyjedVen(Koule1);
  PokracujPoTahu(p, std::move(Koule1));
}

void Skonci() {
  Denik& d = D();
  if (d.pisar) {
    d.pisar->Abandon();
    NahlasSelhani();
    d.pisar.reset();
  }
  if (d.pise) RemoveFile(d.cesta);
}

void Dopis() {
  Denik& d = D();
  if (!d.pisar) return;
  d.pisar->Flush();
  NahlasSelhani();
  d.pisar.reset();
}

}  // namespace tahlos::journal
