// The kernel's hot operations against the floor, a plain fill of a
// 640x480 byte buffer. After the run a summary gives each as a multiple of
// the floor; goals: a full-screen flood fill within 20 floors, PutImage of
// the 59x59 ball square under 10 microseconds.
//
// The curves and the image save are also set beside a floor of their own,
// writing the same bytes with memset or memcpy, and beside a goal: the
// drum's partial arc no dearer than its whole ellipse, a pie slice of
// radius 100 within 20 times its pixels, GetImage of the ball square within
// 10 times a memcpy of its pixels. The arcs and the slice are timed drawn
// again (as the show draws them) and drawn new ("_New").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos {
namespace {

std::unique_ptr<Kernel> MakeKernel() { return std::make_unique<Kernel>(); }

void BM_Floor_Memset(benchmark::State& state) {
  std::vector<uint8_t> buffer(kScreenW * kScreenH);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(buffer.data(), ++value & 15, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor_Memset);

void BM_ClearDevice(benchmark::State& state) {
  auto k = MakeKernel();
  for (auto _ : state) {
    k->ClearDevice();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearDevice);

void BM_FloodFill_FullScreen(benchmark::State& state) {
  auto k = MakeKernel();
  int color = 1;
  for (auto _ : state) {
    color = color % 14 + 1;
    k->SetFillStyle(SolidFill, color);
    k->FloodFill(320, 240, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFill_FullScreen);

void BM_FloodFill_FullScreen_CloseDots(benchmark::State& state) {
  auto k = MakeKernel();
  int color = 1;
  for (auto _ : state) {
    color = color % 14 + 1;
    k->SetFillStyle(CloseDotFill, color);
    k->FloodFill(320, 240, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFill_FullScreen_CloseDots);

void BM_FillEllipse_R25(benchmark::State& state) {
  auto k = MakeKernel();
  k->SetColor(DarkGray);
  k->SetLineStyle(SolidLn, 0, ThickWidth);
  k->SetFillStyle(SolidFill, Yellow);
  for (auto _ : state) {
    k->FillEllipse(100, 430, 25, 25);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillEllipse_R25);

void BM_PutImage_59x59(benchmark::State& state) {
  auto k = MakeKernel();
  for (int y = 401; y <= 459; ++y)
    for (int x = 71; x <= 129; ++x) k->PutPixel(x, y, (x * 7 + y * 3) & 15);
  std::vector<uint8_t> block(k->ImageSize(71, 401, 129, 459));
  k->GetImage(71, 401, 129, 459, block.data());
  int y = 401;
  for (auto _ : state) {
    k->PutImage(71, y, block.data(), CopyPut);
    y = y > 222 ? y - 1 : 401;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImage_59x59);

void BM_OutTextXY_20Chars(benchmark::State& state) {
  const int font = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  auto k = MakeKernel();
  k->SetColor(White);
  k->SetTextStyle(font, HorizDir, size);
  k->SetTextJustify(LeftText, TopText);
  for (auto _ : state) {
    k->OutTextXY(10, 200, "Soutezi los cislo 20");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutTextXY_20Chars)
    ->ArgNames({"font", "size"})
    ->Args({DefaultFont, 1})
    ->Args({SmallFont, 5})
    ->Args({TSCRFont, 3})
    ->Args({LCOMFont, 1});

// An operation measured against a floor of the same bytes.
struct FloorCase {
  const char* name;
  void (*setup)(Kernel&);
  void (*op)(Kernel&);
  bool copy;            // floor: memcpy (else memset) of the pixels the op writes
  const char* against;  // goal: the case or floor it is compared with
  double within;        // goal: at most this many times that
};

void DrumStyle(Kernel& k) {
  k.SetColor(LightGray);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
}
void PieStyle(Kernel& k) {
  k.SetColor(White);
  k.SetFillStyle(SolidFill, Red);
}
void BallSquare(Kernel& k) {
  for (int y = 401; y <= 459; ++y)
    for (int x = 71; x <= 129; ++x) k.PutPixel(x, y, (x * 7 + y * 3) & 15);
}
std::vector<uint8_t>& ImageBlock() {
  static std::vector<uint8_t> block(Kernel().ImageSize(71, 401, 129, 459));
  return block;
}

// The kernel keeps what it worked out for the last few arcs it drew (the show
// draws the same ones again and again); these turn the same slice or arc
// round by a degree each time, through more angles than are kept, so each
// one is drawn as if new.
int NextTurn() {
  static int turn = 0;
  turn = (turn + 1) % 24;
  return turn;
}

const FloorCase kFloorCases[] = {
    {"Ellipse_Drum_Whole", DrumStyle, [](Kernel& k) { k.Ellipse(100, 330, 0, 360, 80, 40); }, false, nullptr, 0},
    {"Ellipse_Drum_PartialArc", DrumStyle, [](Kernel& k) { k.Ellipse(100, 330, 241, 299, 80, 40); }, false,
     "Ellipse_Drum_Whole", 1.0},
    {"Ellipse_Drum_PartialArc_New", DrumStyle,
     [](Kernel& k) {
       const int turn = NextTurn();
       k.Ellipse(100, 330, 241 + turn, 299 + turn, 80, 40);
     },
     false, "Ellipse_Drum_Whole", 1.0},
    {"PieSlice_R100", PieStyle, [](Kernel& k) { k.PieSlice(320, 240, 30, 300, 100); }, false, "floor", 20.0},
    {"PieSlice_R100_New", PieStyle,
     [](Kernel& k) {
       const int turn = NextTurn();
       k.PieSlice(320, 240, 30 + turn, 300 + turn, 100);
     },
     false, "floor", 20.0},
    {"GetImage_59x59", BallSquare, [](Kernel& k) { k.GetImage(71, 401, 129, 459, ImageBlock().data()); }, true,
     "floor", 10.0},
};

// GetImage writes no pixels of the screen: its floor copies the pixels it reads.
uint32_t BytesOf(const FloorCase& c) {
  Kernel k;
  c.setup(k);
  const uint32_t before = k.Work().pixels;
  c.op(k);
  return c.copy ? 59 * 59 : k.Work().pixels - before;
}

void RegisterFloorCases() {
  for (const FloorCase& c : kFloorCases) {
    benchmark::RegisterBenchmark((std::string("BM_") + c.name).c_str(), [&c](benchmark::State& state) {
      Kernel k;
      c.setup(k);
      for (auto _ : state) {
        c.op(k);
        benchmark::ClobberMemory();
      }
    });
    const uint32_t bytes = BytesOf(c);
    benchmark::RegisterBenchmark((std::string("BM_Floor_") + c.name).c_str(), [bytes, &c](benchmark::State& state) {
      std::vector<uint8_t> from(bytes, 3), to(bytes);
      uint8_t value = 0;
      for (auto _ : state) {
        if (c.copy) {
          std::memcpy(to.data(), from.data(), bytes);
        } else {
          std::memset(to.data(), ++value & 15, bytes);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      }
    })->Arg(static_cast<int64_t>(bytes));
  }
}

// Prints the console report as usual, then each result over the floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double ns = run.GetAdjustedRealTime() *
                        (run.time_unit == benchmark::kNanosecond    ? 1.0
                         : run.time_unit == benchmark::kMicrosecond ? 1e3
                         : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                    : 1e9);
      times_.emplace_back(run.benchmark_name(), ns);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double floor = 0;
    for (const auto& [name, ns] : times_)
      if (name.rfind("BM_Floor_Memset", 0) == 0) floor = ns;
    PrintGoals();
    if (floor <= 0) return;
    std::printf("\n%-52s %12s %10s\n", "vs. the floor (640x480 memset)", "ns", "floors");
    for (const auto& [name, ns] : times_) std::printf("%-52s %12.0f %10.2f\n", name.c_str(), ns, ns / floor);
  }

  // Each case beside its own floor and its goal.
  void PrintGoals() const {
    std::printf("\n%-26s %10s %16s %10s %8s %14s\n", "case", "ns", "floor (bytes)", "floor ns", "x floor", "goal");
    for (const FloorCase& c : kFloorCases) {
      const double ns = Time(std::string("BM_") + c.name, true);
      const double floor = Time(std::string("BM_Floor_") + c.name + "/", false);
      const std::string bytes = FloorBytes(c);
      std::string goal = "-";
      if (c.against != nullptr) {
        const bool own_floor = std::string(c.against) == "floor";
        const double base = own_floor ? floor : Time(std::string("BM_") + c.against, true);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f x %s (<= %.0f)", base > 0 ? ns / base : 0.0,
                      own_floor ? "floor" : "whole", c.within);
        goal = text;
      }
      std::printf("%-26s %10.0f %16s %10.0f %8.1f   %s\n", c.name, ns, bytes.c_str(), floor,
                  floor > 0 ? ns / floor : 0.0, goal.c_str());
    }
  }
  // The least time of the runs named so (or starting so): with repetitions
  // (interleaved at random), the run least disturbed by the rest of the
  // machine.
  double Time(const std::string& key, bool whole_name) const {
    double least = 0;
    for (const auto& [name, ns] : times_)
      if (whole_name ? name == key : name.rfind(key, 0) == 0) least = least > 0 ? std::min(least, ns) : ns;
    return least;
  }
  static std::string FloorBytes(const FloorCase& c) {
    return std::string(c.copy ? "memcpy " : "memset ") + std::to_string(BytesOf(c));
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
};

}  // namespace
}  // namespace tahlos

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tahlos::RegisterFloorCases();
  tahlos::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
