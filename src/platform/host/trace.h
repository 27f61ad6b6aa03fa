// TAHLOS_TRACE: one line per input event and presented frame of the window,
// for latency figures: "MS WHAT VALUE", MS the monotonic clock in ms with
// three decimals. The show's thread and the sound device's write lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tahlos {

class Kernel;

// What a present's line says of the picture: a number read off the
// framebuffer by the side that knows the show's screen (the program installs
// one that reads the STOP sign). Without one, 0.
using PresentProbe = int (*)(const Kernel& k);
void SetPresentProbe(PresentProbe probe);

class TraceFile {
 public:
  // Opens the file and writes "start 0"; one that cannot be opened is a
  // stop. An empty path traces nothing.
  explicit TraceFile(const std::string& path);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // A line for now, or for input that arrived age_ms ago.
  void Line(const char* what, long value, uint32_t age_ms = 0);
  // A line for a moment shift_us from now (a sound's first sample, due later).
  void LineAt(const char* what, long value, int64_t shift_us);
  // A present's line, with what the probe reads off the picture presented.
  void Presented(const Kernel& k);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace tahlos
