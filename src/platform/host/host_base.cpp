/*
 * Turns kernel work, polls and delays into passing time, and raw input into the answers a mouse
 * driver and keyboard would give. Work and the polls add to owed_ns_; PassOwed hands that to Pass,
 * which wraps the derived host's PassTime in calls to the recorder. Input gathered by PumpEvents
 * arrives through the Feed methods, which change the button, position and key state that
 * MouseStatus, KeyPressed and ReadKey report. Cue stamps one clock time on the log line, the
 * players, the script and the watchers. AtExit must run while the derived host still exists, since
 * it needs Millis(); the destructor completes whatever is left without that clock.
 */
#include "platform/host/host_base.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/io/console.h"
#include "platform/io/files.h"
#include "platform/record/png.h"
#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

// The driver's own arrow, until the program sets a shape.
constexpr CursorMasks kDefaultArrow = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x78C0, 0x7C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0180,
};

}  // namespace

uint64_t RealTimeOfDayMs() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

HostBase::HostBase(const HostBaseConfig& config)
    : shape_(kDefaultArrow), cuelog_path_(config.cuelog), script_(config.script), shots_(config.shots) {
  // An old cue log stays as it is until there is a cue to write over it.
  std::string why;
  // The file is opened at the first cue, but its path is tested here, so that a bad one is found
  // before the show.
  if (!cuelog_path_.empty() && !CanWrite(cuelog_path_, why))
    Fail("TAHLOS_CUELOG: cannot open '" + cuelog_path_ + "': " + why);
  if (config.auto_operator) operator_ = std::make_unique<AutoOperator>(config.operator_seed);
}

// Millis() belongs to the derived host and cannot be called here. A cue may come after the last
// Pass, so the later of the two times ends the sound: passed_ms_ 5000 and a last cue at 5003 give
// 5003.
HostBase::~HostBase() {
  // The kernel may be gone by now: the recording ends with the picture it
  // last saw.
  if (recorder_ && !recorder_->Finished()) {
    recorder_->FinishAsObserved();
    ReportRecording();
  }
  // The kernel and the derived host are gone: the clock is the one last seen.
  EndSound(std::max(passed_ms_, cues_.empty() ? 0u : cues_.back().first));
  if (cuelog_) std::fclose(cuelog_);
}

void HostBase::Record(const std::string& path) {
  recorder_ = std::make_unique<Recorder>(path);
  NoteOutputFile({"TAHLOS_RECORD", path});
}

std::vector<Host::OutputFile> HostBase::OutputFiles() const {
  std::vector<OutputFile> files;
  if (!cuelog_path_.empty()) files.push_back({"TAHLOS_CUELOG", cuelog_path_});
  files.insert(files.end(), outputs_.begin(), outputs_.end());
  if (shots_.empty()) return files;
  files.push_back({"TAHLOS_SHOTS", shots_ + "/exit.png"});
  for (const std::string& name : script_.ShotNames()) files.push_back({"TAHLOS_SHOTS", shots_ + "/" + name + ".png"});
  return files;
}

void HostBase::AtExit(int /*status*/) {
  EndRecording();
  EndSound(Millis());
  // Before graphics there is no picture to take, and an old one stays.
  if (in_graphics_) Shot("exit");
}

// A missing picture must not pass unnoticed, but it is no reason to stop the show.
void HostBase::Shot(const std::string& name) {
  if (shots_.empty()) return;
  BeforeShot();
  std::error_code ec;
  // The result in ec is not looked at: if the directory is missing, WritePng fails and its warning
  // tells of it.
  std::filesystem::create_directories(shots_, ec);
  std::string error;
  if (!WritePng(shots_ + "/" + name + ".png", Gr(), &error))
    Warn("TAHLOS_SHOTS: cannot write " + name + ".png: " + error);
  if (side_ && !side_->Shot(shots_ + "/operator-" + name + ".png", Millis(), error))
    Warn("TAHLOS_SHOTS: cannot write operator-" + name + ".png: " + error);
}

// --- input beside the person at the controls

void HostBase::PlayDue(uint32_t now_ms) {
  script_.PlayDue(now_ms, [this](const ScriptAction& action, uint32_t at_ms) {
    FeedScripted(*this, action, at_ms, [this](const std::string& name) { Shot(name); });
  });
  if (operator_) operator_->Tick(now_ms, *this);
}

// Input due at or before now_us is left out, so an empty result does not mean that nothing is
// overdue. At now_us 5000000, a script action due at 5000 ms and an operator action due at 5200 ms
// give 5200000.
std::optional<uint64_t> HostBase::NextInputUs(uint64_t now_us) const {
  std::optional<uint64_t> next;
  auto consider = [&](uint64_t due_us) {
    if (due_us > now_us && (!next || due_us < *next)) next = due_us;
  };
  if (const auto due = script_.NextDueMs()) consider(*due * 1000);
  if (operator_) consider(uint64_t{operator_->NextDue()} * 1000);
  return next;
}

// --- the side window

void HostBase::OpenSide(const std::function<bool(SideWindow&, std::string& why)>& open) {
  if (!side_) return;
  std::string why;
  if (open(*side_, why)) return;
  // With side_ null, Shot leaves out the operator's picture and a later OpenSide returns at once.
  side_.reset();
  Warn("TAHLOS_PRESENTER: no operator's window: " + why);
}

void HostBase::EndRecording() {
  if (!recorder_ || recorder_->Finished()) return;
  recorder_->Finish(Millis(), Gr());
  ReportRecording();
}

void HostBase::ReportRecording() {
  if (!recorder_->Failed()) return;
  Warn("TAHLOS_RECORD: " + recorder_->Error());
}

void HostBase::Pass(uint64_t us) {
  if (recorder_ && in_graphics_) {
    const uint32_t now = Millis();
    // The recorder is told the expected end before the time passes, rounded up to whole
    // milliseconds (2500 us counts as 3), and the clock's real reading afterwards through Passed.
    recorder_->Observe(now, now + static_cast<uint32_t>((us + 999) / 1000), Gr());
    PassTime(us);
    recorder_->Passed(Millis());
  } else {
    PassTime(us);
  }
  if (!players_.empty()) passed_ms_ = Millis();
}

void HostBase::Charge(uint64_t ns) {
  owed_ns_ += ns;
  // Small costs gather until a millisecond is owed, so ten polls at 100000 ns make one Pass of
  // 1000 us.
  if (owed_ns_ >= 1'000'000) PassOwed(0);
}

// Passes whole microseconds and keeps the rest: 2500750 ns owed passes 2500 us and leaves 750 ns.
// The debt is cut before Pass because PassTime may throw Halt, and time already handed on must not
// be charged again.
void HostBase::PassOwed(uint64_t extra_us) {
  uint64_t us = owed_ns_ / 1000 + extra_us;
  owed_ns_ %= 1000;
  if (us > 0) Pass(us);
}

void HostBase::Delay(uint32_t ms) {
  // Watchers hear of the delay before it passes, with the clock at its start. Time already owed is
  // added to it: 400000 ns owed and a delay of 5 ms pass 5400 us together.
  Tell([&](HostWatcher& w) { w.Delaying(Millis(), ms); });
  PassOwed(uint64_t{ms} * 1000);
}

void HostBase::Work(uint32_t ops, uint32_t pixels) {
  if (pixels == 0) {
    Charge(ops * kStateOpCostNs);
  } else {
    // Two operations writing 100 pixels cost 5000000 + 85000 ns.
    Charge(ops * kOpCostNs + pixels * kPixelCostNs);
  }
}

// --- keyboard

bool HostBase::KeyPressed() {
  // The charge moves the clock on even for a loop that does nothing but test for a key.
  Charge(kPollCostNs);
  if (!in_graphics_) return TerminalKeyPressed();
  PumpEvents();
  const bool waiting = pending_scan_.has_value() || !keys_.empty();
  Tell([&](HostWatcher& w) { w.KeyTested(Millis(), waiting); });
  return waiting;
}

uint8_t HostBase::ReadKey() {
  if (pending_scan_) {
    uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    Tell([&](HostWatcher& w) { w.KeyRead(Millis(), scan); });
    return scan;
  }
  if (!in_graphics_) return TerminalReadKey();
  Charge(kPollCostNs);
  PumpEvents();
  while (keys_.empty()) {
    // Waiting goes in steps of 1 ms through Pass, so the clock and the recorder keep going, and a
    // Halt thrown by PassTime ends the wait.
    Pass(1000);
    PumpEvents();
  }
  PcKey key = keys_.front();
  keys_.pop_front();
  // A key without a character takes two reads, first 0 and then its scan code. Until the second
  // read, KeyPressed stays true even with keys_ empty.
  if (key.ascii == 0) pending_scan_ = key.scan;
  Tell([&](HostWatcher& w) { w.KeyRead(Millis(), key.ascii); });
  return key.ascii;
}

bool HostBase::FeedKey(PcKey key) {
  if (keys_.size() >= kKeyBufferSize) return false;
  keys_.push_back(key);
  return true;
}

// --- mouse

MouseState HostBase::MouseStatus() {
  Charge(kPollCostNs);
  PumpEvents();
  const uint32_t now = Millis();
  int clicked = 0;
  for (int i = 0; i < 3; ++i) {
    const int bit = 1 << i;
    // Buttons still held are reported however old the press is; this test concerns presses since
    // the last poll. One pressed at 1000 and released at 1030 is seen by a poll at 1080, but not
    // by one at 1150.
    if ((latched_ & bit) != 0 && now - pressed_at_[static_cast<size_t>(i)] <= kClickKeptMs) clicked |= bit;
  }
  latched_ = 0;
  const MouseState state{buttons_ | clicked, x_, y_};
  // This comes after state is built and latched_ is cleared, so this poll shows the new place
  // without the button and the next one can report the click.
  if (click_at_) {
    latched_ |= kLeftButton;
    pressed_at_[0] = *click_at_;
    click_at_.reset();
  }
  Tell([&](HostWatcher& w) { w.MousePolled(Millis(), state); });
  return state;
}

void HostBase::ClickAt(int x, int y, uint32_t at_ms) {
  FeedMotion(x, y);
  // There is room for one waiting click: a second before the next poll replaces the time of the
  // first.
  click_at_ = at_ms;
}

void HostBase::FeedButton(int button_bit, bool down) { FeedButton(button_bit, down, Millis()); }

void HostBase::FeedButton(int button_bit, bool down, uint32_t at_ms) {
  if (down) {
    buttons_ |= button_bit;
    latched_ |= button_bit;
    for (int i = 0; i < 3; ++i)
      if ((button_bit & (1 << i)) != 0) pressed_at_[static_cast<size_t>(i)] = at_ms;
  } else {
    // The release leaves latched_ alone, so a press that ended between polls can still be
    // reported.
    buttons_ &= ~button_bit;
  }
}

void HostBase::FeedMotion(int x, int y) {
  x_ = std::clamp(x, min_x_, max_x_);
  y_ = std::clamp(y, min_y_, max_y_);
}

void HostBase::ShowCursor(bool shown) {
  if (shown) {
    // Hides add up but shows stop at 0: after two hides from 0 it takes two shows to bring the
    // cursor back, while one hide undoes any number of extra shows.
    cursor_level_ = std::min(cursor_level_ + 1, 0);
  } else {
    --cursor_level_;
  }
  Tell([&](HostWatcher& w) { w.CursorShown(Millis(), CursorShown()); });
}

void HostBase::SetMousePos(int x, int y) { FeedMotion(x, y); }

void HostBase::SetMouseRangeX(int min_x, int max_x) {
  // The bounds may come in either order; std::clamp needs the lower one first. The cursor is then
  // pulled into the new range.
  min_x_ = std::min(min_x, max_x);
  max_x_ = std::max(min_x, max_x);
  FeedMotion(x_, y_);
}

void HostBase::SetMouseRangeY(int min_y, int max_y) {
  min_y_ = std::min(min_y, max_y);
  max_y_ = std::max(min_y, max_y);
  FeedMotion(x_, y_);
}

void HostBase::SetCursorShape(int hot_x, int hot_y, const CursorMasks& masks) {
  hot_x_ = hot_x;
  hot_y_ = hot_y;
  shape_ = masks;
}

// --- cues

void HostBase::OpenCueLog() {
  cuelog_ = std::fopen(cuelog_path_.c_str(), "we");
  if (cuelog_ == nullptr) RuntimeError(101, "cue log " + cuelog_path_, std::strerror(errno));
}

void HostBase::Cue(std::string_view path) {
  uint32_t now = Millis();
  cues_.emplace_back(now, std::string(path));
  if (!cuelog_path_.empty() && cuelog_ == nullptr) OpenCueLog();
  if (cuelog_) {
    // The path is a string_view with no promised terminator, hence the explicit length. Flushing
    // after each line keeps the log complete up to the latest cue.
    int written = std::fprintf(cuelog_, "%u\t%.*s\n", now, static_cast<int>(path.size()), path.data());
    if (written < 0 || std::fflush(cuelog_) != 0)
      RuntimeError(101, "cue log " + cuelog_path_, std::strerror(errno));
  }
  if (!players_.empty()) {
    const CueContext context = ReadCueContext();
    for (auto& player : players_) player->Cue(now, path, context);
  }
  script_.CueNamed(path, now);
  Tell([&](HostWatcher& w) { w.Cued(now, path); });
}

// --- sound

const std::shared_ptr<CueLibrary>& HostBase::Sounds() {
  if (!sounds_) sounds_ = std::make_shared<CueLibrary>(DataDir("sounds"), [this](const std::string& line) { NoteSound(line); });
  return sounds_;
}

void HostBase::NoteSound(const std::string& line) { Warn("sound: " + line); }

void HostBase::EndSound(uint32_t end_ms) {
  // A run that stopped before the show has no track, and an old one stays.
  if (in_graphics_)
    for (auto& player : players_) player->Finish(end_ms);
  // Dropping the players makes a second call harmless, as when the destructor follows AtExit.
  players_.clear();
}

}  // namespace tahlos
