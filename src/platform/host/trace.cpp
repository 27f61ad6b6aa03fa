/*
 * Appends timestamped lines to a trace file, which stays null when the path is empty, so every
 * write returns early. Line and Presented both end in LineAt, which shifts the steady clock's
 * reading and prints it.
 */
#include "platform/host/trace.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

PresentProbe& Probe() {
  static PresentProbe probe = nullptr;
  return probe;
}

}  // namespace

void SetPresentProbe(PresentProbe probe) { Probe() = probe; }

TraceFile::TraceFile(const std::string& path) {
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) Fail("TAHLOS_TRACE: cannot open '" + path + "': " + std::strerror(errno));
  Line("start", 0);
}

TraceFile::~TraceFile() {
  if (file_ != nullptr) std::fclose(file_);
}

// The age is widened to a signed 64-bit value before it is negated, as an unsigned one would wrap:
// 5 ms becomes -5000 us.
void TraceFile::Line(const char* what, long value, uint32_t age_ms) { LineAt(what, value, -int64_t{age_ms} * 1000); }

void TraceFile::LineAt(const char* what, long value, int64_t shift_us) {
  if (file_ == nullptr) return;
  const auto since_boot =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
  const long long us = since_boot.count() + shift_us;
  // Microseconds split into ms and a three-digit remainder: 1234567 prints as 1234.567.
  std::fprintf(file_, "%lld.%03lld %s %ld\n", us / 1000, us % 1000, what, value);
  std::fflush(file_);
}

void TraceFile::Presented(const Kernel& k) {
  if (file_ == nullptr) return;
  Line("present", Probe() != nullptr ? Probe()(k) : 0);
}

}  // namespace tahlos
