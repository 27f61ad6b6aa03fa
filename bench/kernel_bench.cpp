// The kernel's hot operations against the floor, a plain fill of a
// 640x480 byte buffer. After the run a summary gives each as a multiple of
// the floor; goals: a full-screen flood fill within 20 floors, PutImage of
// the 59x59 ball square under 10 microseconds.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph.h"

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
    if (floor <= 0) return;
    std::printf("\n%-52s %12s %10s\n", "vs. the floor (640x480 memset)", "ns", "floors");
    for (const auto& [name, ns] : times_) std::printf("%-52s %12.0f %10.2f\n", name.c_str(), ns, ns / floor);
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
};

}  // namespace
}  // namespace tahlos

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tahlos::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
