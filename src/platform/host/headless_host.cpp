/*
 * Runs a show on a virtual clock that moves only in PassTime. Each step there plays the input now
 * due, jumps to the next event, the target or the timeout, whichever is nearest, then checks the
 * timeout and, if a rate is set, sleeps until real time catches up. MakeHeadlessHost fills the
 * configuration from the settings.
 */
#include "platform/host/headless_host.h"

#include <algorithm>
#include <string>
#include <thread>

#include "platform/runtime/halt.h"

namespace tahlos {

HeadlessHost::HeadlessHost(HeadlessConfig config)
    : HostBase(HostBaseConfig{config.cuelog, config.auto_operator, config.seed, std::move(config.script),
                              std::move(config.shots)}),
      seed_(config.seed),
      clock_us_(config.clock_start_ms * 1000),
      timeout_ms_(config.timeout_ms),
      rate_(config.rate),
      start_us_(clock_us_) {}

bool HeadlessHost::StartGraphics(std::string& /*why*/) {
  in_graphics_ = true;
  return true;
}

void HeadlessHost::AddSideWindow(std::unique_ptr<SideWindow> window) {
  HostBase::AddSideWindow(std::move(window));
  OpenSide([](SideWindow& side, std::string& why) { return side.OpenOffscreen(why); });
}

// Steps the clock from one due event to the next, so the script and the
// operator act at their times even within one long delay.
void HeadlessHost::PassTime(uint64_t us) {
  Tell([&](HostWatcher& w) { w.Presented(Millis()); });
  const uint64_t target = clock_us_ + us;
  for (;;) {
    PlayDue(Millis());
    uint64_t next = target;
    if (const auto due = NextInputUs(clock_us_)) next = std::min(next, *due);
    // Stops the jump one millisecond past the timeout, where CheckTimeout fires: a timeout of 1000
    // ms caps the clock at 1001000 us, even within a longer delay.
    next = std::min(next, (uint64_t{timeout_ms_} + 1) * 1000);
    // Input already overdue must not turn the clock back.
    clock_us_ = std::max(clock_us_, next);
    CheckTimeout();
    KeepPace();
    if (clock_us_ >= target) break;
  }
  PlayDue(Millis());
}

void HeadlessHost::KeepPace() const {
  if (!rate_) return;
  // Reckoned from the fixed start, so oversleeping does not add up: at rate 2, 3000000 us of clock
  // are due 1.5 s after started_.
  const auto due = started_ + std::chrono::microseconds((clock_us_ - start_us_) / static_cast<uint64_t>(*rate_));
  std::this_thread::sleep_until(due);
}

// On the wide clock: the millisecond one wraps just past the largest timeout.
void HeadlessHost::CheckTimeout() {
  if (clock_us_ / 1000 <= timeout_ms_) return;
  // The warning is given once, but every later check past the limit throws again.
  if (!timed_out_) {
    timed_out_ = true;
    Warn("headless timeout after " + std::to_string(timeout_ms_) + " ms (TAHLOS_TIMEOUT_MS)");
  }
  throw Halt{3};
}

std::unique_ptr<Host> MakeHeadlessHost(const Settings& settings) {
  HeadlessConfig config;
  config.seed = settings.seed ? *settings.seed : RealTimeOfDayMs();
  config.auto_operator = settings.auto_operator;
  config.timeout_ms = settings.timeout_ms;
  config.shots = settings.shots;
  config.cuelog = settings.cuelog;
  config.rate = settings.clock_rate;
  if (!settings.input.empty()) config.script = ReadScriptFile(settings.input);
  return std::make_unique<HeadlessHost>(std::move(config));
}

}  // namespace tahlos
