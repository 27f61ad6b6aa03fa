// The journal at the pause after a draw, as the show's own thread pays for
// it (taking in the draw, the snapshot, the file's bytes, the hand-over to
// the writer), beside its floor: a copy of as many bytes. Goal: well under a
// millisecond. The disk's own time (temporary file, flush, rename) is shown
// too; it runs on the writer's thread and the show never waits for it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/globals.h"
#include "draw/tah.h"
#include "entry/losy.h"
#include "entry/vytvor_losy.h"
#include "journal/journal.h"
#include "journal/record.h"
#include "platform/io/durable.h"
#include "platform/runtime/settings.h"

namespace tahlos {
namespace {

std::string Folder() {
  static const std::string dir = [] {
    std::string d = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/journal-bench-XXXXXX";
    std::vector<char> buf(d.begin(), d.end());
    buf.push_back('\0');
    return std::string(mkdtemp(buf.data()));
  }();
  return dir;
}

// Twenty tickets, fifty balls drawn: a show in its middle.
StavPrubehu MidShow() {
  setenv("TAHLOS_JOURNAL", (Folder() + "/bench.show").c_str(), 1);
  ReloadSettings();
  ResetGlobals();
  PocetLosu = 20;
  Soubor = Folder() + "/t.bin";
  VytvorLosy();
  InitLosy();
  RemoveFile(journal::JournalPath(Soubor));
  journal::OfferResume(Soubor);
  journal::Start(Soubor);
  PripravHru();
  StavPrubehu p;
  while (p.Poc < 50 && VylosujKouli(p.Pismeno, p.Cislo)) {
    OznacCislo(p.Pismeno, p.Cislo);
    ++p.Poc;
    BoardBalls[p.Poc] = p.Cislo;
    journal::AfterDraw(p, Zastavka::PoTahu);
  }
  return p;
}

size_t JournalSize() {
  static const size_t size = [] {
    journal::Record z;
    z.game.PocetLosu = 20;
    std::fill(z.game.BoardBalls.begin() + 1, z.game.BoardBalls.begin() + 51, 1);
    z.generator = std::string(6500, '1');
    return journal::Encode(z).size();
  }();
  return size;
}

void BM_Floor_CopyJournalBytes(benchmark::State& state) {
  std::vector<char> from(JournalSize(), 'x'), to(JournalSize());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_Floor_CopyJournalBytes);

void BM_Journal_AtThePause(benchmark::State& state) {
  StavPrubehu p = MidShow();
  for (auto _ : state) {
    journal::AfterDraw(p, Zastavka::PoTahu);
    benchmark::ClobberMemory();
  }
  journal::Flush();
}
BENCHMARK(BM_Journal_AtThePause)->Unit(benchmark::kMicrosecond);

void BM_Disk_WriteDurably(benchmark::State& state) {
  const std::string bytes(JournalSize(), 'j');
  const std::string path = Folder() + "/disk.show";
  for (auto _ : state) benchmark::DoNotOptimize(WriteDurably(path, bytes));
}
BENCHMARK(BM_Disk_WriteDurably)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
}  // namespace tahlos

BENCHMARK_MAIN();
