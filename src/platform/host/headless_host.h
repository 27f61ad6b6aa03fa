// The headless host: a virtual clock from 0, advanced by delays, kernel work
// and polls (nothing sleeps); input from a script and the automatic operator;
// screenshots; a timeout that ends the run with status 3. Paced, it sleeps
// until real time has caught up with the clock at the rate asked (so that
// others can follow a seeded show); what it does stays the same.
#pragma once

#include <cstdint>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/host_base.h"
#include "platform/input/script.h"
#include "platform/runtime/settings.h"

namespace tahlos {

struct HeadlessConfig {
  uint64_t seed = 0;  // the time of day (ms) at clock 0
  Script script;
  bool auto_operator = false;
  uint32_t timeout_ms = 3600000;
  uint64_t clock_start_ms = 0;  // where the clock starts (tests of its far end)
  std::string shots;   // screenshot directory; empty = no screenshots
  std::string cuelog;  // cue log file; empty = none
  std::optional<int> rate;  // paced: the clock runs this many times real time; none: as fast as it can
};

class HeadlessHost final : public HostBase {
 public:
  explicit HeadlessHost(HeadlessConfig config);

  uint32_t Millis() override { return static_cast<uint32_t>(clock_us_ / 1000); }
  uint64_t TimeOfDayMs() override { return seed_ + Millis(); }
  bool StartGraphics(std::string& why) override;

  uint64_t ClockUs() const { return clock_us_; }
  // Opened off screen at once, for its pictures.
  void AddSideWindow(std::unique_ptr<SideWindow> window) override;

 protected:
  void PassTime(uint64_t us) override;
  void PumpEvents() override { PlayDue(Millis()); }

 private:
  void CheckTimeout();
  void KeepPace() const;

  uint64_t seed_;
  uint64_t clock_us_ = 0;
  uint32_t timeout_ms_;
  bool timed_out_ = false;
  std::optional<int> rate_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  uint64_t start_us_;
};

// The headless host the settings ask for (reads and checks TAHLOS_INPUT: a bad
// line is a stop with its line number, status 1).
std::unique_ptr<Host> MakeHeadlessHost(const Settings& settings);

}  // namespace tahlos
