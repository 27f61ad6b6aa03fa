/*
 * Runs the whole program: TahlosMain sets up the host and console, Prubeh does the work, and the
 * closing steps follow however that ended. Prubeh reads the parameters, checks what can be
 * checked, runs the tools asked for, and then plays the show and the credits. Exit and Fail leave
 * by throwing Halt, which carries the exit status up to TahlosMain. The globals PocetLosu, Soubor,
 * Losy and Score are filled along the way, so the order of the steps matters.
 */
#include "entry/tahlos.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/nastr.h"
#include "base/globals.h"
#include "draw/tah.h"
#include "draw/hlavni_prubeh.h"
#include "entry/kvalita.h"
#include "entry/losy.h"
#include "entry/prikazovy_radek.h"
#include "entry/tisk.h"
#include "entry/vytvor_losy.h"
#include "entry/works.h"
#include "journal/journal.h"
#include "platform/io/console.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "platform/host/host.h"
#include "platform/io/printer.h"
#include "platform/host/random.h"
#include "platform/runtime/settings.h"
#include "screen/dzban.h"
#include "screen/komponenty.h"
#include "screen/score.h"
#include "titles/titulky.h"
#include "units/cursors.h"
#include "units/mouse.h"

namespace tahlos {

namespace {

void NapisNavod() {
  struct Radek {
    int barva;
    const char* text;
  };
  static constexpr Radek Navod[] = {
      {7, "Hra TAHLOS se spousti nasledujicim zpusobem:"},
      {15, "TAHLOS PocetLosu SouborSLosy [init] [check] [print] [works]"},
      {7, "Parametry uvedene v [] jsou nepovine"},
      {7, "PREHELED PARAMETRU:"},
      {7, "1. PocetLosu ... cislo od 1 do 20, ktere musi byt mensi nebo rovno nez"},
      {7, "                 pocet losu, ktere obsahuje soubor >SouborSLosy<."},
      {7, "2. SouborSLosy ... je soubor obsahujici vsechny losy"},
      {7, "3. [init] ...  smazani stavajicich losu obsazenych v >SouborSLosy< a"},
      {7, "               vytvoreni novych >PocetLosu< losu."},
      {7, "4. [check] ... uvede prehled o kvalite losu. Kolikrat se shoduje"},
      {7, "               los X s losem Y, kde X,Y je z 1.. >PocetLosu<, X ruzne od Y"},
      {7, "5. [print] ... tiskne vsechny losy na tiskarnu"},
      {7, "6. [works] ... vytvari *.WKS soubory pro MS Works 4.0 (Windows) s"},
      {7, "               jednotlivymi losy, kde vzorem je soub. VORKAN.WKS"},
  };
  for (const Radek& r : Navod) {
    TextColor(r.barva);
    WriteLn(r.text);
  }
}

// Runs the tool once for every parameter 3..6 that is its word.
template <typename Nastroj>
void ProKazde(const Parametry& p, std::string_view slovo, Nastroj nastroj) {
  for (int i = PrvniVolba; i <= PosledniVolba; ++i)
    if (p[i] == slovo) nastroj();
}

void NactiPocetLosu(const Parametry& p) {
  const std::optional<int32_t> pocet = CeleCislo(p[1]);
  // PocetLosu later bounds the loops over the ticket arrays, so nothing outside 1..PocetLosuMax
  // may get past this point.
  if (!pocet || *pocet < 1 || *pocet > PocetLosuMax) {
    WriteLn("Parametr \" " + std::string(p[1]) + " \" je nepripustny, zadejte cislo 1 az 20");
    Exit(1);
  }
  PocetLosu = static_cast<int16_t>(*pocet);
}

// What each file the host writes is, for the journal's refusal.
constexpr std::pair<std::string_view, std::string_view> kVystupy[] = {
    {"TAHLOS_CUELOG", "the cue log"},     {"TAHLOS_STATE", "the state stream"}, {"TAHLOS_RECORD", "a recording"},
    {"TAHLOS_AUDIO", "the audio track"}, {"TAHLOS_SHOTS", "a screenshot"},
};

std::string CoJe(const Host::OutputFile& vystup) {
  for (const auto& [setting, co] : kVystupy)
    if (vystup.setting == setting) return std::string(co) + " (" + vystup.setting + ")";
  return vystup.setting;
}

// A file the host writes (the cue log, a recording, a screenshot) must not
// be one the tools read or write; nor may the journal be any of them.
void OdmitniPrepis() {
  std::vector<std::pair<std::string, std::string>> chranene = {{HostPath(Soubor), "the tickets file"},
                                                              {HostPath(JmenoSablony()), "the spreadsheet template"}};
  // Export names are protected for the largest number of tickets, not only for those in play.
  for (int los = 1; los <= PocetLosuMax; ++los) chranene.emplace_back(HostPath(JmenoVystupu(los)), "an export");
  for (const Host::OutputFile& vystup : TheHost().OutputFiles())
    for (const auto& [cesta, co] : chranene)
      if (SameFile(vystup.path, cesta)) Fail(vystup.setting + ": '" + vystup.path + "' is " + co + ", not a file to write over");
  if (!journal::Kept()) return;
  // The host's own files join the list only now; in the loop above each of them would have matched
  // itself.
  for (const Host::OutputFile& vystup : TheHost().OutputFiles()) chranene.emplace_back(vystup.path, CoJe(vystup));
  const std::string denik = journal::JournalPath(Soubor);
  for (const auto& [cesta, co] : chranene)
    if (SameFile(denik, cesta)) Fail("TAHLOS_JOURNAL: '" + denik + "' is " + co + ", not a file to keep the journal in");
}

// What a later step needs and can be known without touching anything is
// checked before the first tool writes, so a run that would stop writes
// nothing.
void OverPredem(const Parametry& p) {
  OdmitniPrepis();
  if (std::string proc; !TheHost().CanStartGraphics(proc)) Fail(proc);
  // The words are first gathered into flags, so a word given twice is checked once.
  bool print = false, works = false;
  ProKazde(p, "print", [&] { print = true; });
  ProKazde(p, "works", [&] { works = true; });
  if (print) LstCheck();
  if (works) OverMSWorks40();
}

void SpustGrafiku() {
  std::string proc;
  if (!TheHost().StartGraphics(proc)) Fail(proc.empty() ? std::string("graphics cannot start") : proc);
}

// The credits end the program; a show that has run to their end needs its
// journal no more.
void ZaverecneTitulky() {
  try {
    KonecneTitulky();
  } catch (const Halt& h) {
    // Only credits that ended with status 0, and without h.closed set, end the journal. Any other
    // Halt leaves it in place, and in each case the Halt travels on.
    if (h.status == 0 && !h.closed) journal::End();
    throw;
  }
  journal::End();
  Exit(0);
}

void Prubeh(const Parametry& p) {
  TextColor(7);
  ClrScr();
  WriteLn();
  Randomize();
  if (p.Pocet() == 0) {
    NapisNavod();
    Exit(0);
  }
  // The number is checked before the count of parameters, so a bad number gets its own message
  // even when the file name is missing as well.
  NactiPocetLosu(p);
  if (p.Pocet() < 2) {
    NapisNavod();
    Exit(1);
  }
  Soubor = std::string(p[2]);
  OverPredem(p);
  // The journal is claimed before init, the first tool that may write.
  journal::Claim(Soubor);
  // New tickets have to be made before InitLosy loads the file, and a journal kept for the old
  // ones no longer fits them.
  ProKazde(p, "init", [] {
    VytvorLosy();
    journal::ForgetOldShow(Soubor);
  });
  InitLosy();
  // These tools come after the load, since they work on the tickets in Losy.
  ProKazde(p, "check", ZjistiKvalituVsechLosu);
  ProKazde(p, "print", PrintLosy);
  ProKazde(p, "works", MSWorks40);
  // Amounts start from zero before the credits are added. A resumed show skips both the opening
  // titles and these credits.
  for (int los = 1; los <= PocetLosu; ++los) Score[static_cast<size_t>(los)] = 0;
  const bool pokracuje = journal::OfferResume(Soubor);
  SpustGrafiku();
  ZmenBarvu(8, 38);
  if (!pokracuje) Titulky();
  ZmenBarvu(2, 23);
  ZmenBarvu(13, 8);
  KresliDzban(100, 330);
  KresliKomponenty();
  InitScore();
  if (!pokracuje) PocatecniKredity(p);
  DefGrafKurzor(0, 0, CursorMySipka);
  // Start comes before either way into the game, so the journal is running when the first draw
  // begins.
  journal::Start(Soubor);
  if (pokracuje) {
    journal::GoOnWithShow();
  } else {
    HlavniPrubeh();
  }
  ZaverecneTitulky();
}

}  // namespace

int TahlosMain(int argc, const char* const* argv) {
  int status = 0;
  std::unique_ptr<Host> predchozi;
  // Tells whether a host was installed: a Halt from the settings or from making the host comes
  // earlier, and then there is no host to close.
  bool host = false;
  HoldStandardStreams();
  try {
    ReloadSettings();
    predchozi = InstallHost(MakeHost());
    host = true;
    StartConsole();
    // Resets what an earlier call in the same process may have left: the globals, the observer and
    // the file name.
    ResetGlobals();
    PozorujTahy(nullptr);
    Soubor.clear();
    Prubeh(Parametry(argc, argv));
  } catch (const Halt& h) {
    status = h.status;
  }
  // Reached after a normal return and after a Halt alike, so the journal is written out and let go
  // in both cases.
  journal::Flush();
  journal::Release();
  // The printer is closed first: a print command that fails changes the end.
  try {
    LstClose();
  } catch (const Halt& h) {
    // The first failure decides the status; a later one counts only if all went well until then.
    if (status == 0) status = h.status;
  }
  if (host) {
    try {
      TheHost().AtExit(status);
    } catch (const Halt& h) {
      if (status == 0) status = h.status;
    }
    // The host that was there before is put back only after AtExit has run on this one.
    if (predchozi) InstallHost(std::move(predchozi));
  }
  EndConsole();
  return status;
}

}  // namespace tahlos
