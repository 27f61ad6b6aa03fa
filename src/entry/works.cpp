/*
 * Fills a spreadsheet template held in memory with each ticket's numbers and writes one file per
 * ticket. NactiSablonu loads and checks the template for both MSWorks40 and OverMSWorks40, so they
 * stop on the same bad templates. The placeholders are located once, before DoplnLos first
 * overwrites them; after that only Pozice tells where they were.
 */
#include "entry/works.h"

#include <array>
#include <string>

#include "base/cue.h"
#include "base/nastr.h"
#include "base/globals.h"
#include "platform/io/console.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

bool JePismeno(uint8_t b) { return b == 'C' || b == 'H' || b == 'J' || b == 'P' || b == 'Q'; }

// The two digits of a number 1..100 as the template's two-byte field holds
// them: 7 as 07, 100 as 10.
void PisDvojcisli(std::vector<uint8_t>& PP, int pozice, int v) {
  // Plain division would give 10 tens for 100, and '0' + 10 is not a digit.
  const int desitky = v == 100 ? 1 : v / 10;
  const int jednotky = v == 100 ? 0 : v % 10;
  PP[static_cast<size_t>(pozice - 1)] = static_cast<uint8_t>('0' + desitky);
  PP[static_cast<size_t>(pozice)] = static_cast<uint8_t>('0' + jednotky);
}

[[noreturn]] void NelzeZapsat(int los, const std::string& proc) {
  WriteLn("Unable to write! " + HostPath(JmenoVystupu(los)) + ": " + proc);
  Exit(1);
}

// Reads and checks the template, with the export's stops.
std::vector<uint8_t> NactiSablonu(TPozice& Pozice) {
  const std::string sablona = JmenoSablony();
  BinFile t;
  if (t.OpenRead(sablona) != 0) {
    WriteLn("File VORKAN.WKS not found, program terminated.");
    Exit(1);
  }
  const std::string prilis = "Template " + HostPath(sablona) + " is larger than " + NaStr(MaxSablona) + " bytes";
  const int64_t FiSi = t.Size();
  // Tested before the buffer is allocated, so an oversized template is never read.
  if (FiSi > MaxSablona) Fail(prilis);
  std::vector<uint8_t> PP(static_cast<size_t>(FiSi));
  t.BlockRead(PP.data(), PP.size());
  switch (RozeberSablonu(PP, Pozice)) {
    case Sablona::Dobra: break;
    case Sablona::PrilisVelka: Fail(prilis);
    case Sablona::BezPozic:
      Write("Error");
      Exit(1);
    case Sablona::PoleNaKonci:
      Fail("Template " + HostPath(sablona) + ": the ticket number field starts at its last byte");
  }
  t.Close();
  return PP;
}

}  // namespace

std::string JmenoSablony() { return CestaK("VORKAN.WKS"); }

std::string JmenoVystupu(int los) {
  return CestaK(std::string(los < 10 ? "VORKAN0" : "VORKAN") + NaStr(los) + ".WKS");
}

bool NajdiPozice(const std::vector<uint8_t>& PP, TPozice& Pozice) {
  const int FiSi = static_cast<int>(PP.size());
  auto at = [&](int i) { return PP[static_cast<size_t>(i - 1)]; };
  int bin = 1;
  int slo = 1;
  while (bin <= 25 && slo <= FiSi) {
    while (slo <= FiSi && !JePismeno(at(slo))) ++slo;
    // For bin 6 the digit must be '2', since (6 - 1) / 5 + 1 = 2. A letter with any other digit
    // after it is passed over and bin stays.
    if (slo + 1 <= FiSi && at(slo + 1) == '0' + ((bin - 1) / 5 + 1)) Pozice[static_cast<size_t>(bin++)] = slo;
    // Moves one byte only, so in "CC1" the second C is still tried.
    ++slo;
  }
  if (bin <= 25) return false;
  while (slo <= FiSi && at(slo) != 'W') ++slo;
  if (slo > FiSi) return false;
  Pozice[26] = slo;
  return true;
}

Sablona RozeberSablonu(const std::vector<uint8_t>& PP, TPozice& Pozice) {
  if (PP.size() > MaxSablona) return Sablona::PrilisVelka;
  if (!NajdiPozice(PP, Pozice)) return Sablona::BezPozic;
  // The ticket number's two bytes must both lie inside the image.
  if (Pozice[26] == static_cast<int>(PP.size())) return Sablona::PoleNaKonci;
  return Sablona::Dobra;
}

void DoplnLos(std::vector<uint8_t>& PP, const TPozice& Pozice, int los) {
  // Cell 7 takes letter 2, row 2: 6 % 5 + 1 and 6 / 5 + 1.
  for (int bin = 1; bin <= 25; ++bin)
    PisDvojcisli(PP, Pozice[static_cast<size_t>(bin)], Losy[los][(bin - 1) % 5 + 1][(bin - 1) / 5 + 1]);
  PisDvojcisli(PP, Pozice[26], los);
}

void MSWorks40() {
  TPozice Pozice{};
  std::vector<uint8_t> PP = NactiSablonu(Pozice);
  std::array<BinFile, PocetLosuMax + 1> F;
  for (int los = 1; los <= PocetLosu; ++los) {
    if (F[static_cast<size_t>(los)].CreateReplacing(JmenoVystupu(los)) != 0)
      NelzeZapsat(los, F[static_cast<size_t>(los)].LastReason());
    // The same image is reused: both bytes of every field are rewritten, so nothing of the
    // previous ticket remains.
    DoplnLos(PP, Pozice, los);
    F[static_cast<size_t>(los)].BlockWrite(PP.data(), PP.size());
  }
  // Closing waits until every file has been written, so a stop in the loop above comes before any
  // of these calls.
  for (int los = 1; los <= PocetLosu; ++los) F[static_cast<size_t>(los)].Close();
}

void OverMSWorks40() {
  TPozice Pozice{};
  // The returned image is dropped; the call is made for its stops.
  NactiSablonu(Pozice);
  std::string proc;
  for (int los = 1; los <= PocetLosu; ++los)
    if (!CanWrite(JmenoVystupu(los), proc)) NelzeZapsat(los, proc);
}

}  // namespace tahlos
