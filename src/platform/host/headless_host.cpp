#include "platform/host/headless_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/runtime/halt.h"

#include "platform/record/png.h"

namespace tahlos {

HeadlessHost::HeadlessHost(HeadlessConfig config)
    : HostBase(HostBaseConfig{config.cuelog, config.auto_operator, config.seed}),
      seed_(config.seed),
      clock_us_(config.clock_start_ms * 1000),
      timeout_ms_(config.timeout_ms),
      shots_(std::move(config.shots)),
      script_(std::move(config.script)) {
  shot_names_.push_back("exit");
  for (const std::string& name : script_.ShotNames()) shot_names_.push_back(name);
}

std::vector<Host::OutputFile> HeadlessHost::OutputFiles() const {
  std::vector<OutputFile> files = HostBase::OutputFiles();
  if (!shots_.empty())
    for (const std::string& name : shot_names_) files.push_back({"TAHLOS_SHOTS", shots_ + "/" + name + ".png"});
  return files;
}

bool HeadlessHost::StartGraphics(std::string& /*why*/) {
  in_graphics_ = true;
  return true;
}

void HeadlessHost::AtExit(int /*status*/) {
  EndRecording();
  EndSound(Millis());
  // Before graphics there is no picture to take, and an old one stays.
  if (in_graphics_) Shot("exit");
}

void HeadlessHost::Shot(const std::string& name) {
  if (shots_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(shots_, ec);
  std::string error;
  if (!WritePng(shots_ + "/" + name + ".png", Gr(), &error)) {
    // A missing picture must not pass unnoticed, but it is no reason to stop the show.
    Warn("TAHLOS_SHOTS: cannot write " + name + ".png: " + error);
  }
  if (side_ && !side_->Shot(shots_ + "/operator-" + name + ".png", Millis(), error)) {
    Warn("TAHLOS_SHOTS: cannot write operator-" + name + ".png: " + error);
  }
}

void HeadlessHost::AddSideWindow(std::unique_ptr<SideWindow> window) {
  std::string why;
  if (window->OpenOffscreen(why)) {
    side_ = std::move(window);
    return;
  }
  Warn("TAHLOS_PRESENTER: no operator's window: " + why);
}

void HeadlessHost::ApplyDue() {
  const uint32_t now = Millis();
  script_.PlayDue(now, [this](const ScriptAction& action, uint32_t at_ms) {
    FeedScripted(*this, action, at_ms, [this](const std::string& name) { Shot(name); });
  });
  if (AutoOperator* op = Operator()) op->Tick(now, *this);
}

void HeadlessHost::PumpEvents() { ApplyDue(); }

// Steps the clock from one due event to the next, so the script and the
// operator act at their times even within one long delay.
void HeadlessHost::PassTime(uint64_t us) {
  const uint64_t target = clock_us_ + us;
  for (;;) {
    ApplyDue();
    uint64_t next = target;
    if (const auto due = script_.NextDueMs()) next = std::min(next, std::max(clock_us_ + 1, *due * 1000));
    if (AutoOperator* op = Operator()) {
      uint64_t due = uint64_t{op->NextDue()} * 1000;
      if (due > clock_us_) next = std::min(next, due);
    }
    next = std::min(next, (uint64_t{timeout_ms_} + 1) * 1000);
    clock_us_ = std::max(clock_us_, next);
    CheckTimeout();
    if (clock_us_ >= target) break;
  }
  ApplyDue();
}

// On the wide clock: the millisecond one wraps just past the largest timeout.
void HeadlessHost::CheckTimeout() {
  if (clock_us_ / 1000 <= timeout_ms_) return;
  if (!timed_out_) {
    timed_out_ = true;
    Warn("headless timeout after " + std::to_string(timeout_ms_) + " ms (TAHLOS_TIMEOUT_MS)");
  }
  throw Halt{3};
}

void HeadlessHost::OnCue(std::string_view path) { script_.CueNamed(path, Millis()); }

std::unique_ptr<Host> MakeHeadlessHost(const Settings& settings) {
  HeadlessConfig config;
  config.seed = settings.seed ? *settings.seed
                              : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::system_clock::now().time_since_epoch())
                                                          .count());
  config.auto_operator = settings.auto_operator;
  config.timeout_ms = settings.timeout_ms;
  config.shots = settings.shots;
  config.cuelog = settings.cuelog;
  if (!settings.input.empty()) config.script = ReadScriptFile(settings.input);
  return std::make_unique<HeadlessHost>(std::move(config));
}

}  // namespace tahlos
