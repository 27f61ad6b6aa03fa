#include "journal/journal.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/globals.h"
#include "base/nastr.h"
#include "draw/tah.h"
#include "figures/detektory.h"
#include "figures/kostka.h"
#include "journal/record.h"
#include "platform/host/crt.h"
#include "platform/host/host.h"
#include "platform/host/random.h"
#include "platform/io/console.h"
#include "platform/io/durable.h"
#include "platform/io/file_lock.h"
#include "platform/io/files.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"
#include "screen/deska.h"
#include "screen/dzban.h"
#include "screen/score.h"
#include "screen/svetla.h"

namespace tahlos::journal {

namespace {

// A once-per-game figure's box on the panel: lit once it is won.
struct FigureBox {
  const bool* won;
  uint8_t ktery, cast;  // box row and column
  void (*icon)(uint8_t);
};

constexpr std::array<FigureBox, 8> kFigureBoxes = {{
    {&Linie1, 1, 1, SvetloLinie},
    {&RohyByly, 2, 1, SvetloRohy},
    {&Linie2, 3, 1, Svetlo2Linie},
    {&Sloupec, 4, 1, SvetloSloupec},
    {&Cen_Kriz, 1, 2, SvetloCenKriz},
    {&Dia_Kriz, 2, 2, SvetloDiaKriz},
    {&Bingo, 3, 2, SvetloBingo},
    {&Mozaika, 4, 2, SvetloMozaika},
}};

struct Journal {
  std::string path;
  bool writes = false;                   // this show writes the journal
  std::unique_ptr<DurableWriter> writer;  // the disk's time is not the show's
  Record record;                         // the game at the last pause
};

Journal& J() {
  static Journal journal;
  return journal;
}

// Held from the start to the end of a show that keeps a journal.
FileLock& Lock() {
  static FileLock lock;
  return lock;
}

// What is left of a journal that could not be written, in the failure's line.
std::string LeftBehind(const DurableWriter::Failure& f) {
  if (f.removed) return "the journal is removed, so no later start goes back to an older draw";
  if (f.gone) return "no journal is left";
  return "the journal left cannot be removed: remove it before the next start";
}

void ReportFailure() {
  Journal& j = J();
  if (!j.writer) return;
  if (const std::optional<DurableWriter::Failure> f = j.writer->TakeFailure())
    Warn("Journal " + j.path + " cannot be written: " + f->why + "; " + LeftBehind(*f) +
        "; the show goes on without it");
}

// One line naming a journal this show does not go on from.
bool LeaveAlone(const std::string& why) {
  Warn("Journal " + J().path + " " + why + ": not resumed, left as it is (this show keeps no journal)");
  J().writes = false;
  return false;
}

// The same for a journal that cannot be gone on from at all, with what to do.
bool LeaveDamaged(const std::string& why) {
  return LeaveAlone(why + "; remove or rename it to start a new journal");
}

std::string MinutesSeconds(uint32_t ms) {
  const uint32_t s = ms / 1000;
  return NaStr(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + NaStr(s % 60);
}

constexpr std::string_view kOff = "off";

enum class Answer { GoOn, NewShow, None };

constexpr char kCtrlD = 4;

// The question's words in the operator's language; the keys are the same.
struct Question {
  const char* stopped;  // then the draw
  const char* draw;     // then the time
  const char* from_start;
  const char* go_on;
  const char* warning;
  const char* again;
};

constexpr Question kCzech = {"Prerusena hra po ", ". tahu, ", " od zacatku (",
                             "Pokracovat v ni? ( 'a' = ano, 'n' = nova hra )",
                             "Pozor! Nova hra prerusenou hru smaze, ta se uz nebude moci opakovat!",
                             "Stisknete 'a' (pokracovat) nebo 'n' (nova hra)"};
constexpr Question kEnglish = {"Show interrupted after draw ", ", ", " from its start (",
                               "Go on with it? ( 'a' = go on, 'n' = new show )",
                               "Careful! A new show deletes the interrupted one; it cannot be taken up again!",
                               "Press 'a' (go on) or 'n' (new show)"};

Answer Ask(const Record& r) {
  switch (GetSettings().resume) {
    case Resume::Yes:
      return Answer::GoOn;
    case Resume::No:
      return Answer::NewShow;
    case Resume::Ask:
      break;
  }
  const Question& q = GetSettings().lang == Lang::En ? kEnglish : kCzech;
  TextColor(15);
  WriteLn(q.stopped + NaStr(static_cast<int32_t>(r.Draws())) + q.draw + MinutesSeconds(r.clock_ms) + q.from_start +
          J().path + ")");
  TextColor(7);
  WriteLn(q.go_on);
  WriteLn(q.warning);
  for (;;) {
    const char ch = ReadKey();
    // Nobody at the keys (a launcher, a closed input) or Ctrl+D: the
    // interrupted show is not thrown away unasked.
    if (TerminalInputEnded() || ch == kCtrlD) return Answer::None;
    if (ch == 'a' || ch == 'A') return Answer::GoOn;
    if (ch == 'n' || ch == 'N') return Answer::NewShow;
    WriteLn(q.again);
  }
}

// Of the tickets a show of count tickets reads, however large the file (a
// ticket is its 5 x 5 numbers in the file).
uint64_t TicketsHash(const std::string& tickets_path, int count) {
  constexpr size_t kTicketBytes = 25;
  std::string why;
  uint64_t size = 0;
  const size_t bytes = kTicketBytes * static_cast<size_t>(std::clamp(count, 0, int{PocetLosuMax}));
  return HashOf(ReadStart(tickets_path, bytes, why, size).value_or(""));
}

// Draws what the screen showed again, by the routines that drew it, which
// keep their records anew as they go.
void Redraw(const GameState& shown, Zastavka z) {
  ScoreShown.reset();
  for (int t = 1; t <= PocetLosu; ++t)
    if (shown.ScoreShown.test(t)) ZvysScore(static_cast<uint8_t>(t));
  const uint16_t draws = DrawsOn(shown.BoardBalls);
  for (uint16_t i = 1; i <= draws; ++i) {
    const uint8_t c = shown.BoardBalls[i];
    PridejDoDesitky((i - 1) / 10 + 1, (i - 1) % 10 + 1, c, Pis[(c - 1) / MaxCislo + 1]);
  }
  KresliCisloTahu(static_cast<uint8_t>(draws));
  for (const FigureBox& f : kFigureBoxes) {
    if (!*f.won) continue;
    FrameComponent(f.ktery, f.cast, 4, BActive);
    f.icon(14);
  }
  // At a die's stop its box stands lit with the faces thrown.
  if (z == Zastavka::PoKostce) {
    KostkaComponent(4, BActive);
    const HodKostkou hod = HodVTahu(draws);
    for (int t = 1; t <= PocetLosu; ++t)
      if (hod.M.test(t)) SvetloKostka(hod.Cifra[t], Yellow);
  }
  StripsWritten.clear();
  for (const StripWrite& s : shown.StripsWritten) {
    if (s.erased) {
      SmazVyhravaKostka(s.poradi, s.ktery);
    } else {
      VyhravaLos(s.poradi, s.ktery, s.az3, s.az2);
    }
  }
  WaitingShown.clear();
  for (uint8_t c : shown.WaitingShown) Cekajici(c);
}

// The writer and its thread; a thread the system will not give means no journal.
bool MakeWriter() {
  Journal& j = J();
  try {
    j.writer = std::make_unique<DurableWriter>(j.path);
  } catch (const std::system_error& e) {
    Warn("Journal " + j.path + " cannot be written: its thread cannot start (" + e.what() +
        "); the show goes on without it");
    j.writes = false;
    PozorujTahy(nullptr);
    return false;
  }
  return true;
}

}  // namespace

bool Kept() { return GetSettings().journal != kOff; }

std::string JournalPath(const std::string& tickets_path) {
  const std::string& setting = GetSettings().journal;
  return setting.empty() ? tickets_path + ".show" : setting;
}

void Claim(const std::string& tickets_path) {
  if (!Kept()) return;
  const std::string path = JournalPath(tickets_path);
  long holder = 0;
  std::string why;  // the journal's own write tells any failure
  // A journal that is no file (a device) is never written: it needs no lock.
  if (!IsRegularOrMissing(path)) return;
  switch (Lock().Take(FollowLinks(path) + ".lock", holder, why)) {
    case FileLock::Outcome::Taken:
      return;
    case FileLock::Outcome::Held:
      Fail("Journal " + path + " is in use by the show of process " + (holder > 0 ? std::to_string(holder) : "?") +
           " on the same tickets; this one stops (TAHLOS_JOURNAL=off runs it without a journal)");
    case FileLock::Outcome::Failed:
      // Where no lock file can be made, the journal cannot be written either:
      // its first write says so.
      return;
  }
}

void ForgetOldShow(const std::string& tickets_path) {
  if (!Kept()) return;
  const std::string path = JournalPath(tickets_path);
  std::string why;
  const std::optional<std::string> bytes = ReadWhole(path, why);
  // Anything but a journal (another file, a device, one that cannot be read)
  // stays, and the offer to resume names it.
  if (bytes && why.empty() && IsJournal(*bytes)) RemoveFile(FollowLinks(path));
}

void Release() { Lock().Release(); }

bool OfferResume(const std::string& tickets_path) {
  Journal& j = J();
  Flush();
  j = Journal{};
  if (!Kept()) return false;
  j.path = JournalPath(tickets_path);
  j.writes = true;
  RemoveStaleTemporaries(j.path);
  if (!IsRegularOrMissing(j.path)) return LeaveAlone("is not a regular file");
  std::string why;
  uint64_t size = 0;  // one byte more than a journal has is enough to tell
  const std::optional<std::string> bytes = ReadStart(j.path, kLargestJournal + 1, why, size);
  if (!bytes) return false;
  if (!why.empty()) return LeaveDamaged("cannot be read (" + why + ")");
  Defect defect = Defect::None;
  std::optional<Record> r = Decode(*bytes, defect, why, size);
  if (!r) return LeaveDamaged("is " + why);
  if (r->tickets_hash != TicketsHash(tickets_path, r->game.PocetLosu)) return LeaveAlone("is for other tickets");
  if (r->game.PocetLosu != PocetLosu)
    return LeaveAlone("is for a show of " + NaStr(r->game.PocetLosu) + " tickets, not " + NaStr(PocetLosu));
  if (!HoldsTickets(*r, Losy)) return LeaveDamaged("is corrupt (its contents do not fit together)");
  switch (Ask(*r)) {
    case Answer::None:
      return LeaveAlone("got no answer (the input ended, or Ctrl+D; TAHLOS_RESUME=yes goes on with it)");
    case Answer::NewShow:
      RemoveFile(j.path);
      return false;
    case Answer::GoOn:
      break;
  }
  RestoreGeneratorState(r->generator);
  RestoreGame(r->game);
  j.record = std::move(*r);
  return true;
}

void AfterDraw(const StavPrubehu& p, Zastavka z) {
  Journal& j = J();
  j.record.game = CurrentGame();
  j.record.CekBinOld = p.CekBinOld;
  j.record.zastavka = z;
  j.record.clock_ms = TheHost().Millis();
  j.record.day_ms = TheHost().TimeOfDayMs();
  if (!j.writer && !MakeWriter()) return;
  // The generator's text is long in the making: the writer's thread makes it.
  j.writer->Put([r = j.record, generator = GeneratorCopy()]() mutable {
    r.generator = GeneratorText(generator);
    return Encode(r);
  });
  ReportFailure();
}

void Start(const std::string& tickets_path) {
  Journal& j = J();
  if (!j.writes) return;
  if (j.record.Draws() == 0) j.record.tickets_hash = TicketsHash(tickets_path, PocetLosu);
  PozorujTahy(AfterDraw);
}

void GoOnWithShow() {
  const Record& r = J().record;
  Redraw(r.game, r.zastavka);
  StavPrubehu p;
  p.Poc = r.Draws();
  p.Cislo = r.LastBall();
  p.Pismeno = static_cast<uint8_t>((p.Cislo - 1) / MaxCislo + 1);
  p.CekBinOld = r.CekBinOld;
  Obraz Koule1;
  BallOnNeck(p, Koule1);
  PokracujPoTahu(p, std::move(Koule1), r.zastavka);
}

void End() {
  Journal& j = J();
  if (j.writer) {
    j.writer->Abandon();
    ReportFailure();
    j.writer.reset();
  }
  if (j.writes) RemoveFile(j.path);
}

void Flush() {
  Journal& j = J();
  if (!j.writer) return;
  j.writer->Flush();
  ReportFailure();
  j.writer.reset();
}

}  // namespace tahlos::journal
