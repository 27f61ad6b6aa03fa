// What both hosts share: the mouse driver state, the keyboard buffer, the
// cursor shape, the cue log, the charging of time for kernel work and polls,
// the input script and the automatic operator, screenshots, the recording,
// the sound players and the side window. A host adds its clock, its graphics
// start and two hooks: PassTime (let charged time pass) and PumpEvents
// (gather input, feeding it back through FeedButton / FeedMotion / FeedKey).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/graph.h"
#include "platform/host/host.h"
#include "platform/input/operator.h"
#include "platform/record/recorder.h"
#include "platform/input/input_sink.h"
#include "platform/input/pc_key.h"
#include "platform/input/script.h"
#include "platform/input/script_player.h"
#include "platform/sound/sound.h"
#include "platform/host/watch.h"

namespace tahlos {

struct HostBaseConfig {
  std::string cuelog;          // file receiving "MS<TAB>PATH" lines; empty = none
  bool auto_operator = false;  // run the automatic operator
  uint64_t operator_seed = 0;  // seeds its timing
  Script script;               // operator input on the host's clock
  std::string shots;           // screenshot directory; empty = no screenshots
};

// The machine's time of day, in ms since the epoch.
uint64_t RealTimeOfDayMs();

class HostBase : public Host, public WorkSink, public InputSink {
 public:
  // Time charged for work (see Work) and for every mouse poll and key test.
  static constexpr uint64_t kOpCostNs = 2'500'000;     // a drawing operation
  static constexpr uint64_t kPixelCostNs = 850;        // each pixel it writes
  static constexpr uint64_t kStateOpCostNs = 10'000;   // an operation writing no pixel
  static constexpr uint64_t kPollCostNs = 100'000;     // a mouse poll or key test
  static constexpr size_t kKeyBufferSize = 16;
  // A press and release that both fall between two polls is reported at the
  // next poll only if that poll comes this soon after the press: a click
  // that nothing read in time never acts later.
  static constexpr uint32_t kClickKeptMs = 100;

  explicit HostBase(const HostBaseConfig& config);
  ~HostBase() override;

  // --- Host
  void Delay(uint32_t ms) override;
  bool InGraphics() const override { return in_graphics_; }
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  MouseState MouseStatus() override;
  void ShowCursor(bool shown) override;
  void SetMousePos(int x, int y) override;
  void SetMouseRangeX(int min_x, int max_x) override;
  void SetMouseRangeY(int min_y, int max_y) override;
  void SetCursorShape(int hot_x, int hot_y, const CursorMasks& masks) override;
  void Cue(std::string_view path) override;
  std::vector<OutputFile> OutputFiles() const override;
  // Completes the recording and the sound, and takes the last picture.
  void AtExit(int status) override;

  // --- WorkSink: the kernel reports each operation here
  void Work(uint32_t ops, uint32_t pixels) override;

  // --- input events, from the script, the automatic operator or the window
  // A button (kLeftButton, kRightButton, kMiddleButton) went down or up at
  // the clock time at_ms (default: now).
  void FeedButton(int button_bit, bool down) override;
  void FeedButton(int button_bit, bool down, uint32_t at_ms) override;
  void FeedMotion(int x, int y) override;      // framebuffer pixels, clamped to the range
  bool FeedKey(PcKey key) override;            // false: the buffer was full, key dropped

  // --- what the presenter draws: the cursor overlay
  bool CursorShown() const override { return cursor_level_ >= 0; }
  int MouseX() const { return x_; }
  int MouseY() const { return y_; }
  int CursorHotX() const { return hot_x_; }
  int CursorHotY() const { return hot_y_; }
  const CursorMasks& CursorShape() const { return shape_; }

  // --- recording the screen as an animated GIF (TAHLOS_RECORD), from the
  // start of graphics. EndRecording writes the last frame and closes the
  // file (hosts call it from AtExit; otherwise the destructor does it); a
  // failed recording is reported in one line on stderr and ends nothing.
  void Record(const std::string& path);
  // A file a part of the host writes (for OutputFiles).
  void NoteOutputFile(OutputFile file) { outputs_.push_back(std::move(file)); }
  void EndRecording();
  const Recorder* Recording() const { return recorder_.get(); }

  // --- sound: each cue goes to the players as it is named; EndSound
  // completes them (hosts call it from AtExit; otherwise the destructor
  // does it at the last time passed).
  void AddPlayer(std::unique_ptr<SoundPlayer> player) { players_.push_back(std::move(player)); }
  void EndSound(uint32_t end_ms);
  // Where the players find each cue's sound (one decoded copy for all).
  const std::shared_ptr<CueLibrary>& Sounds();
  // --- screenshots: the framebuffer to SHOTS/NAME.png and the side window,
  // if any, to SHOTS/operator-NAME.png; nothing without a directory. A
  // picture that cannot be written is one line on stderr.
  void Shot(const std::string& name);

  // --- beside the show: watchers see what the host sees; a side window
  // (the window host opens it beside the show's, headless it draws off
  // screen for its screenshots)
  void AddWatcher(std::unique_ptr<HostWatcher> watcher) { watchers_.push_back(std::move(watcher)); }
  virtual void AddSideWindow(std::unique_ptr<SideWindow> window) { side_ = std::move(window); }
  // A left click at (x, y) made at at_ms: the cursor moves there now; the
  // poll that sees the new place latches the press and release, with the
  // press at at_ms, so the next poll reports it only within kClickKeptMs of
  // at_ms. A click made while nothing polls is dropped, never kept for later.
  void ClickAt(int x, int y, uint32_t at_ms) override;

  // --- cues named so far: (clock ms, path)
  const std::vector<std::pair<uint32_t, std::string>>& CueRecords() const { return cues_; }

 protected:
  // Lets this much charged time pass, in us (headless: advance the clock; window: sleep
  // it off, presenting frames meanwhile). May throw Halt.
  virtual void PassTime(uint64_t us) = 0;
  // Gathers the input that has arrived and feeds it in.
  virtual void PumpEvents() = 0;
  // Just before a screenshot is taken.
  virtual void BeforeShot() {}
  // A sound file cannot be decoded (said once per file).
  virtual void NoteSound(const std::string& line);
  // Tells every watcher.
  template <typename F>
  void Tell(F&& f) {
    for (auto& w : watchers_) f(*w);
  }

  // Adds to the time owed; whole milliseconds are passed on at once.
  void Charge(uint64_t ns);
  // Lets time pass through PassTime, showing the recorder the picture that
  // stands meanwhile.
  void Pass(uint64_t us);
  // Feeds in the script's actions and the automatic operator's that are due
  // by the clock time now_ms.
  void PlayDue(uint32_t now_ms);
  // When the next of them falls due after now_us (clock time in us).
  std::optional<uint64_t> NextInputUs(uint64_t now_us) const;

  // The side window (null when there is none); OpenSide opens it with open,
  // or drops it and says why in one line: the show goes on without it.
  SideWindow* Side() const { return side_.get(); }
  void OpenSide(const std::function<bool(SideWindow&, std::string& why)>& open);
  void CloseSide() { side_.reset(); }

  bool in_graphics_ = false;

 private:
  void PassOwed(uint64_t extra_us);
  void OpenCueLog();
  void ReportRecording();

  uint64_t owed_ns_ = 0;

  // mouse driver state
  int buttons_ = 0;  // held now
  int latched_ = 0;  // pressed since the last poll
  std::array<uint32_t, 3> pressed_at_{};  // clock ms of each button's last press
  int x_ = kScreenW / 2, y_ = kScreenH / 2;
  int min_x_ = 0, max_x_ = kScreenW - 1, min_y_ = 0, max_y_ = kScreenH - 1;
  int cursor_level_ = -1;  // the driver's show counter: shown at 0
  int hot_x_ = 0, hot_y_ = 0;
  CursorMasks shape_;

  std::deque<PcKey> keys_;
  std::optional<uint8_t> pending_scan_;

  std::vector<std::pair<uint32_t, std::string>> cues_;
  std::string cuelog_path_;
  std::FILE* cuelog_ = nullptr;  // opened at the first cue

  ScriptPlayer script_;
  std::string shots_;
  std::unique_ptr<AutoOperator> operator_;
  std::vector<std::unique_ptr<HostWatcher>> watchers_;
  std::unique_ptr<SideWindow> side_;  // goes before the watchers it reads
  std::optional<uint32_t> click_at_;  // ClickAt: a click to latch at the next poll
  std::unique_ptr<Recorder> recorder_;
  std::vector<OutputFile> outputs_;  // beside the cue log

  std::shared_ptr<CueLibrary> sounds_;
  std::vector<std::unique_ptr<SoundPlayer>> players_;
  uint32_t passed_ms_ = 0;  // the clock after the last time passed
};

}  // namespace tahlos
