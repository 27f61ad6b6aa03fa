#include "journal/journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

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
#include "platform/io/files.h"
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

void ReportFailure() {
  Journal& j = J();
  if (!j.writer) return;
  if (const std::optional<std::string> why = j.writer->TakeFailure()) {
    std::fprintf(stderr, "Journal %s cannot be written: %s; the show goes on without it\n", j.path.c_str(),
                 why->c_str());
    std::fflush(stderr);
  }
}

// One line naming a journal this show does not go on from.
bool LeaveAlone(const std::string& why) {
  std::fprintf(stderr, "Journal %s %s: not resumed, left as it is (this show keeps no journal)\n",
               J().path.c_str(), why.c_str());
  std::fflush(stderr);
  J().writes = false;
  return false;
}

std::string MinutesSeconds(uint32_t ms) {
  const uint32_t s = ms / 1000;
  return NaStr(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + NaStr(s % 60);
}

enum class Answer { GoOn, NewShow, None };

Answer Ask(const Record& r) {
  switch (GetSettings().resume) {
    case Resume::Yes:
      return Answer::GoOn;
    case Resume::No:
      return Answer::NewShow;
    case Resume::Ask:
      break;
  }
  TextColor(15);
  WriteLn("Prerusena hra po " + NaStr(static_cast<int32_t>(r.Draws())) + ". tahu, " + MinutesSeconds(r.clock_ms) +
          " od zacatku (" + J().path + ")");
  TextColor(7);
  WriteLn("Pokracovat v ni? ( 'a' = ano, jina klavesa = nova hra )");
  const char ch = ReadKey();
  // Nobody at the keys (a launcher, a closed input): the interrupted show is
  // not thrown away unasked.
  if (TerminalInputEnded()) return Answer::None;
  return ch == 'a' || ch == 'A' ? Answer::GoOn : Answer::NewShow;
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
void Redraw(const GameState& shown) {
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

}  // namespace

std::string JournalPath(const std::string& tickets_path) {
  const std::string& setting = GetSettings().journal;
  return setting.empty() ? tickets_path + ".show" : setting;
}

void ForgetOldShow(const std::string& tickets_path) { RemoveFile(JournalPath(tickets_path)); }

bool OfferResume(const std::string& tickets_path) {
  Journal& j = J();
  Flush();
  j = Journal{};
  j.path = JournalPath(tickets_path);
  j.writes = true;
  RemoveStaleTemporaries(j.path);
  std::string why;
  uint64_t size = 0;  // one byte more than a journal has is enough to tell
  const std::optional<std::string> bytes = ReadStart(j.path, kLargestJournal + 1, why, size);
  if (!bytes) return false;
  if (!why.empty()) return LeaveAlone("cannot be read (" + why + ")");
  Defect defect = Defect::None;
  std::optional<Record> r = Decode(*bytes, defect, why, size);
  if (!r) return LeaveAlone("is " + why);
  if (r->tickets_hash != TicketsHash(tickets_path, r->game.PocetLosu)) return LeaveAlone("is for other tickets");
  if (r->game.PocetLosu != PocetLosu)
    return LeaveAlone("is for a show of " + NaStr(r->game.PocetLosu) + " tickets, not " + NaStr(PocetLosu));
  switch (Ask(*r)) {
    case Answer::None:
      return LeaveAlone("got no answer (the input ended; TAHLOS_RESUME=yes goes on with it)");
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

void AfterDraw(const StavPrubehu& p) {
  Journal& j = J();
  j.record.game = CurrentGame();
  j.record.CekBinOld = p.CekBinOld;
  j.record.clock_ms = TheHost().Millis();
  j.record.day_ms = TheHost().TimeOfDayMs();
  if (!j.writer) j.writer = std::make_unique<DurableWriter>(j.path);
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
  Redraw(r.game);
  StavPrubehu p;
  p.Poc = r.Draws();
  p.Cislo = r.LastBall();
  p.Pismeno = static_cast<uint8_t>((p.Cislo - 1) / MaxCislo + 1);
  p.CekBinOld = r.CekBinOld;
  Obraz Koule1;
  BallOnNeck(p, Koule1);
  PokracujPoTahu(p, std::move(Koule1));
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
