#include "platform/host/window_host.h"

#include <SDL.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/io/cp852.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/host_base.h"
#include "platform/input/script_player.h"
#include "platform/runtime/signals.h"
#include "platform/host/screen_output.h"
#include "platform/host/trace.h"
#include "platform/host/x11_lost.h"

namespace tahlos {
namespace {

using SteadyClock = std::chrono::steady_clock;

int ButtonBit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return kLeftButton;
    case SDL_BUTTON_RIGHT: return kRightButton;
    case SDL_BUTTON_MIDDLE: return kMiddleButton;
    default: return 0;
  }
}

bool ChangesThePicture(uint8_t window_event) {
  switch (window_event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

// Screenshots asked for from outside (SIGUSR1); served at the next pump.
volatile std::sig_atomic_t g_shot_requests = 0;

extern "C" void RequestShot(int /*signal*/) { g_shot_requests = g_shot_requests + 1; }

class WindowHost final : public HostBase {
 public:
  explicit WindowHost(const Settings& settings);
  ~WindowHost() override;

  uint32_t Millis() override { return static_cast<uint32_t>(NowUs() / 1000); }
  uint64_t TimeOfDayMs() override { return RealTimeOfDayMs(); }
  void Delay(uint32_t ms) override;
  bool StartGraphics(std::string& why) override;
  bool CanStartGraphics(std::string& why) override;
  void AtExit(int status) override;
  void SetMousePos(int x, int y) override;

 protected:
  void PassTime(uint64_t us) override;
  void PumpEvents() override;
  // A screenshot shows what the window shows: what is drawn but not yet
  // presented goes up first.
  void BeforeShot() override {
    if (CanPresent() && Changed()) Present();
  }

 private:
  // A run of polls this long with no time passing sleeps a millisecond.
  static constexpr int kPollsBeforeYield = 16;
  // Drawing may run this far ahead of the clock before its charged time is
  // slept off, and then sleeps in slices of at least kSleepSliceUs. Frames
  // are presented when the program waits or polls, so a sign drawn in
  // answer to a click shows whole and at once; a delay still lasts until
  // every charged microsecond has passed.
  static constexpr uint64_t kLeadUs = 50'000;
  static constexpr uint64_t kSleepSliceUs = 10'000;
  // The longest single wait for an event, so a request from outside is
  // served soon even within a long delay.
  static constexpr uint64_t kLongestWaitUs = 50'000;
  // The operator's window draws at most 30 times a second.
  static constexpr uint64_t kSideFrameUs = 33'333;

  // Times are the show's: real microseconds since the start times the
  // clock rate.
  uint64_t RealUs() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start_).count());
  }
  uint64_t NowUs() const { return RealUs() * rate_; }
  bool StartVideo(std::string& why);
  // The clock time of an event stamped with SDL's ticks.
  uint32_t ClockMsAt(uint32_t ticks) const {
    const uint64_t age_us = uint64_t{SDL_GetTicks() - ticks} * 1000 * rate_;
    return static_cast<uint32_t>((NowUs() - std::min(age_us, NowUs())) / 1000);
  }
  bool OpenWindow(std::string& why);
  int ScaleOn(int display) const;
  void OpenSideWindow(int show_display, int displays);
  bool HandleSide(const SDL_Event& e);
  void SideFrame() {
    if (Side()) Side()->Frame(Millis());
  }
  void CloseWindow();
  void SleepUntil(uint64_t deadline_us, bool until_input);
  void WaitForEvent(uint64_t show_us);
  void DrainEvents(bool always);
  void Handle(const SDL_Event& e);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  void ServeShotRequests();
  void StartSound();
  void NoteSound(const std::string& line) override;

  // A hidden cursor is one state wherever the mouse is: moving it changes
  // nothing on the screen.
  CursorView Cursor() const {
    if (!CursorShown()) return CursorView{};
    return CursorView{true, MouseX(), MouseY(), CursorHotX(), CursorHotY(), CursorShape()};
  }
  bool Changed() const { return Gr().dirty || must_present_ || !(Cursor() == presented_cursor_); }
  // Frames fall due on a fixed grid of the display's period, so what a
  // present costs does not lengthen the period; the frame that answers
  // input the program has read goes out at once.
  uint64_t UntilNextFrameUs() const {
    if (AnswerDue()) return 0;
    const uint64_t now = NowUs();
    return now >= next_frame_us_ ? 0 : next_frame_us_ - now;
  }
  bool AnswerDue() const { return inputs_read_ != inputs_answered_; }
  bool CanPresent() const { return screen_.IsOpen() && !closed_; }
  void PresentIfDue() {
    if (CanPresent() && Changed() && UntilNextFrameUs() == 0) Present();
  }
  void Present();

  Settings settings_;
  SteadyClock::time_point start_;
  uint64_t rate_ = 1;
  uint64_t work_deadline_us_ = 0;
  bool in_delay_ = false;
  int polls_since_pass_ = 0;
  uint64_t last_drain_us_ = 0;
  uint64_t inputs_ = 0;  // buttons and keys that have come in

  ScreenOutput screen_;
  bool video_started_ = false;
  // SIGINT and SIGTERM as SDL takes them (a quit request), for when the
  // window opens; until then the program's own handlers have them.
  std::array<struct sigaction, 2> window_signals_{};
  bool closed_ = false;
  bool must_present_ = true;
  bool drop_text_ = false;
  uint64_t frame_us_ = 16667;
  uint64_t next_frame_us_ = 0;    // the next slot of the frame grid
  uint64_t inputs_read_ = 0;      // inputs_ as of the program's last poll
  uint64_t inputs_answered_ = 0;  // inputs_read_ as of the last present
  CursorView presented_cursor_;

  TraceFile trace_;
  std::sig_atomic_t shots_served_ = 0;
  struct sigaction previous_usr1_ {};
};

WindowHost::WindowHost(const Settings& settings)
    : HostBase(HostBaseConfig{settings.cuelog, settings.auto_operator, RealTimeOfDayMs(),
                              settings.input.empty() ? Script{} : ReadScriptFile(settings.input), settings.shots}),
      settings_(settings),
      start_(SteadyClock::now()),
      rate_(static_cast<uint64_t>(std::max(1, settings.clock_rate.value_or(1)))),
      trace_(settings.trace) {
  g_shot_requests = 0;
  struct sigaction action {};
  action.sa_handler = RequestShot;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, &previous_usr1_);
}

WindowHost::~WindowHost() {
  EndSound(Millis());  // the device's thread traces through this host
  CloseWindow();
  sigaction(SIGUSR1, &previous_usr1_, nullptr);
}

namespace {

std::string NoDisplay(const std::string& reason) {
  return "no display: " + reason + " (set TAHLOS_VIDEO=headless to run without a window)";
}

}  // namespace

// The show is heard from its first picture on. Without an audio device it
// goes on silent, and says so once. On a clock faster than real time the
// device would lose most of the caller's words: none are played, said once
// (TAHLOS_AUDIO still records the show's sound on its clock).
void WindowHost::StartSound() {
  if (rate_ > 1) {
    Warn("no sound: TAHLOS_CLOCK_RATE=" + std::to_string(rate_) +
         " runs the clock faster than the caller speaks (TAHLOS_AUDIO records the sound on the clock)");
    return;
  }
  std::string why;
  auto trace = [this](const char* what, long value, uint64_t ahead_us) {
    trace_.LineAt(what, value, static_cast<int64_t>(ahead_us));
  };
  if (auto player = MakeDevicePlayer(Sounds(), settings_.volume, trace, why)) {
    AddPlayer(std::move(player));
  } else {
    Warn("no sound: " + why);
  }
}

void WindowHost::NoteSound(const std::string& line) {
  HostBase::NoteSound(line);
  trace_.Line(("sound-undecodable " + line).c_str(), 0);
}

bool WindowHost::StartGraphics(std::string& why) {
  if (in_graphics_) return true;
  std::string reason;
  if (!OpenWindow(reason)) {
    why = NoDisplay(reason);
    return false;
  }
  in_graphics_ = true;
  if (settings_.sound) StartSound();
  return true;
}

// Connects, and stays connected for the window: until it opens, the
// terminal's signals end the program as in the tools.
bool WindowHost::CanStartGraphics(std::string& why) {
  if (in_graphics_) return true;
  std::string reason;
  const bool can = StartVideo(reason);
  InstallStopHandlers();
  if (!can) {
    why = NoDisplay(reason);
    return false;
  }
  why = ShowDisplayRefusal(settings_.show_display, std::max(1, SDL_GetNumVideoDisplays()));
  return why.empty();
}

// Without XDG_RUNTIME_DIR no Wayland compositor can be reached, and trying
// makes libwayland print an error of its own: leave that driver out then.
void SkipUnreachableWayland() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Connects to the window system (once), so a missing display is known before
// anything is shown or written.
bool WindowHost::StartVideo(std::string& why) {
  if (video_started_) return true;
  SkipUnreachableWayland();
  // SIGINT and SIGTERM close the window, as SDL makes them do.
  ReleaseInterruptSignals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  video_started_ = true;
  sigaction(SIGINT, nullptr, &window_signals_[0]);
  sigaction(SIGTERM, nullptr, &window_signals_[1]);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") EndWhenTheX11DisplayIsLost();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (!VideoDriverShowsWindow(driver ? driver : "", requested ? requested : "")) {
    why = std::string("no window system to show a window on (SDL offers only its '") + (driver ? driver : "") +
          "' video driver; DISPLAY and WAYLAND_DISPLAY are unset or unreachable)";
    CloseWindow();
    return false;
  }
  return true;
}

bool WindowHost::OpenWindow(std::string& why) {
  if (!StartVideo(why)) return false;
  sigaction(SIGINT, &window_signals_[0], nullptr);
  sigaction(SIGTERM, &window_signals_[1], nullptr);

  // The show goes to the display asked for, the last one by default.
  const int displays = std::max(1, SDL_GetNumVideoDisplays());
  const int show_display = ShowDisplay(settings_.show_display, displays);
  if (!screen_.Open(show_display, ScaleOn(show_display), settings_.fullscreen, settings_.scale > 0, why)) {
    CloseWindow();
    return false;
  }
  frame_us_ = screen_.RefreshPeriodUs() * rate_;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  must_present_ = true;
  next_frame_us_ = 0;
  Present();
  OpenSideWindow(show_display, displays);
  return true;
}

// The scale asked for, or the largest that fits the display.
int WindowHost::ScaleOn(int display) const {
  if (settings_.scale > 0) return settings_.scale;
  SDL_Rect usable{0, 0, kScreenW, kScreenH};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {0, 0, kScreenW, kScreenH};
  return FittingScale(usable.w, usable.h);
}

// The operator's window is laid out for 1280x800; smaller than this it is
// no help.
constexpr Box kOperatorLargest{0, 0, 1280, 800};
constexpr Box kOperatorSmallest{0, 0, 640, 400};

void WindowHost::OpenSideWindow(int show_display, int displays) {
  if (!Side()) return;
  const int display = OperatorDisplay(show_display, displays);
  SDL_Rect usable{0, 0, kOperatorLargest.w, kOperatorLargest.h};
  SDL_GetDisplayUsableBounds(display, &usable);
  std::optional<Box> show;
  if (display == show_display) {
    Box b;
    screen_.Bounds(b.x, b.y, b.w, b.h);
    show = b;
  }
  const OperatorPlace place = PlaceOperatorWindow({usable.x, usable.y, usable.w, usable.h}, show,
                                                  screen_.Fullscreen(), kOperatorLargest, kOperatorSmallest);
  if (!place.line.empty()) Warn(place.line);
  const SidePlace at{place.box.x, place.box.y, place.box.w, place.box.h, place.hidden};
  OpenSide([&at](SideWindow& side, std::string& why) { return side.Open(at, why); });
}

void WindowHost::CloseWindow() {
  // The operator's window goes with the show's (and before SDL's video).
  if (screen_.IsOpen()) CloseSide();
  screen_.Close();
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void WindowHost::AtExit(int status) {
  HostBase::AtExit(status);
  if (CanPresent() && Changed()) Present();
  CloseWindow();
  SDL_Quit();
}

void WindowHost::SetMousePos(int x, int y) {
  HostBase::SetMousePos(x, y);
  // The pointer stays where the game put its cursor.
  screen_.KeepPointerAt(MouseX(), MouseY());
}

void WindowHost::Delay(uint32_t ms) {
  struct InDelay {
    bool& flag;
    explicit InDelay(bool& f) : flag(f) { flag = true; }
    ~InDelay() { flag = false; }
  } in_delay(in_delay_);
  HostBase::Delay(ms);
}

// Charged time is a deadline: drawing that really took longer than charged
// does not add its own time on top.
void WindowHost::PassTime(uint64_t us) {
  polls_since_pass_ = 0;
  const uint64_t now = NowUs();
  work_deadline_us_ = std::max(work_deadline_us_, now) + us;
  if (in_delay_) {
    SleepUntil(work_deadline_us_, false);
  } else if (work_deadline_us_ > now + kLeadUs + kSleepSliceUs) {
    // Sleeping on to the next frame, where that is still owed, puts up
    // every frame of an animation on time.
    uint64_t until = work_deadline_us_ - kLeadUs;
    if (Changed()) until = std::min(work_deadline_us_, std::max(until, now + UntilNextFrameUs()));
    SleepUntil(until, true);
  }
}

void WindowHost::PumpEvents() {
  if (!screen_.IsOpen()) return;
  if (++polls_since_pass_ > kPollsBeforeYield) {
    SleepUntil(NowUs() + 1000, true);
    return;
  }
  DrainEvents(false);
  ServeShotRequests();
  PresentIfDue();
  // The program reads what came in now; what it draws next answers it.
  inputs_read_ = inputs_;
  SideFrame();
}

// Sleeps in slices, handling input and presenting frames in between, so what
// is drawn while time passes is seen as it is drawn. A sleep that only pays
// off drawing ends early when input comes: the time stays owed.
void WindowHost::SleepUntil(uint64_t deadline_us, bool until_input) {
  polls_since_pass_ = 0;
  if (!screen_.IsOpen()) {
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(deadline_us / rate_));
    return;
  }
  const uint64_t inputs_before = inputs_;
  for (;;) {
    DrainEvents(true);
    ServeShotRequests();
    PresentIfDue();
    SideFrame();
    const uint64_t now = NowUs();
    if (now >= deadline_us || (until_input && inputs_ != inputs_before)) break;
    uint64_t wait = std::min(deadline_us - now, kLongestWaitUs * rate_);
    if (Changed()) wait = std::min(wait, UntilNextFrameUs());
    if (Side()) wait = std::min(wait, kSideFrameUs * rate_);
    if (const auto due = NextInputUs(now)) wait = std::min(wait, *due - now);
    wait = std::max<uint64_t>(wait, std::min<uint64_t>(deadline_us - now, 200 * rate_));
    WaitForEvent(wait);
  }
}

// Waits up to show_us (of the show's time) for an event and handles it.
void WindowHost::WaitForEvent(uint64_t show_us) {
  const uint64_t real_us = std::max<uint64_t>(1, show_us / rate_);
  SDL_Event e;
  if (real_us >= 1000) {
    if (SDL_WaitEventTimeout(&e, static_cast<int>(real_us / 1000))) Handle(e);
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(real_us));
  }
}

void WindowHost::DrainEvents(bool always) {
  // Asking the window system costs system calls; polls come much faster
  // than input needs, so a poll asks at most once a millisecond.
  const uint64_t now = RealUs();
  if (!always && now - last_drain_us_ < 1000) return;
  last_drain_us_ = now;
  SDL_Event e;
  while (!closed_ && SDL_PollEvent(&e)) Handle(e);
  if (closed_) throw Halt{0, true};
  // The script and the automatic operator act on the window's clock, beside
  // the person at the controls.
  PlayDue(Millis());
}

// Events of the operator's window: its buttons are the show's (the show's
// cursor stays where it is), or one of its own controls; its keys are the
// show's keys, handled as the show window's are.
bool WindowHost::HandleSide(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      return e.motion.windowID == Side()->WindowId();
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != Side()->WindowId()) return false;
      if (!Side()->Handle(e, ClockMsAt(e.button.timestamp), *this)) {
        if (const int bit = ButtonBit(e.button.button); bit != 0) {
          const bool down = e.type == SDL_MOUSEBUTTONDOWN;
          trace_.Line(down ? "button-down" : "button-up", bit, SDL_GetTicks() - e.button.timestamp);
          FeedButton(bit, down, ClockMsAt(e.button.timestamp));
        }
      }
      ++inputs_;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != Side()->WindowId()) return false;
      Side()->Handle(e, ClockMsAt(e.window.timestamp), *this);
      return true;
    default:
      return false;
  }
}

void WindowHost::Handle(const SDL_Event& e) {
  if (Side() && HandleSide(e)) return;
  // With a second window open, closing the show's own is the end.
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && screen_.IsOpen() &&
      e.window.windowID == screen_.WindowId())
    closed_ = true;
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_MOUSEMOTION:
      FeedMotion(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The button and its place come from the event: by the time it is
      // handled, the live state may already have moved on.
      if (const int bit = ButtonBit(e.button.button); bit != 0) {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        trace_.Line(down ? "button-down" : "button-up", bit, SDL_GetTicks() - e.button.timestamp);
        FeedMotion(e.button.x, e.button.y);
        FeedButton(bit, down, ClockMsAt(e.button.timestamp));
        ++inputs_;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const int bit = ClickerButton(e.key.keysym.scancode); bit != 0) {
        // Held, the key holds the button; a repeat changes nothing.
        if (e.key.repeat == 0) FeedButton(bit, e.type == SDL_KEYDOWN, ClockMsAt(e.key.timestamp));
        ++inputs_;
        break;
      }
      if (e.type == SDL_KEYUP) break;
      trace_.Line("key-down", e.key.keysym.scancode, SDL_GetTicks() - e.key.timestamp);
      HandleKeyDown(e.key);
      ++inputs_;
      break;
    case SDL_TEXTINPUT:
      if (drop_text_) {
        drop_text_ = false;
        break;
      }
      for (uint8_t c : Cp852FromUtf8(e.text.text)) FeedKey(PcKeyFromChar(c));
      ++inputs_;
      break;
    case SDL_WINDOWEVENT:
      // Exposed, resized, restored: the picture has to be put up again.
      // Focus, the pointer entering or leaving, a move change nothing on
      // it (a window manager sends focus with every click).
      if (ChangesThePicture(e.window.event)) must_present_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      must_present_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keysym& k = key.keysym;
  drop_text_ = false;
  // F12 in either window brings the operator's window back; the show has no use for it.
  if (k.scancode == SDL_SCANCODE_F12 && Side()) {
    Side()->BringBack();
    return;
  }
  if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  // With Alt or Ctrl the key may also arrive as text input: it is this key
  // already, or no key at all.
  drop_text_ = ModifiesKeys(k.mod);
  const auto pc = PcKeyFromKeyDown(k.scancode, k.sym, k.mod);
  if (!pc) return;
  FeedKey(*pc);
}

void WindowHost::ToggleFullscreen() {
  screen_.ToggleFullscreen();
  must_present_ = true;
}

void WindowHost::ServeShotRequests() {
  const std::sig_atomic_t requests = g_shot_requests;
  while (shots_served_ != requests) {
    ++shots_served_;
    Shot("signal-" + std::to_string(shots_served_));
  }
}

void WindowHost::Present() {
  const CursorView cursor = Cursor();
  screen_.Put(Gr(), cursor, must_present_);
  Gr().dirty = false;
  must_present_ = false;
  presented_cursor_ = cursor;
  inputs_answered_ = inputs_read_;
  // On time (or early, answering input): the next slot of the grid; after
  // a pause of more than a frame the grid starts again from now.
  const uint64_t now = NowUs();
  if (now >= next_frame_us_) {
    next_frame_us_ = now - next_frame_us_ < frame_us_ ? next_frame_us_ + frame_us_ : now + frame_us_;
  }
  trace_.Presented(Gr());
  Tell([&](HostWatcher& w) { w.Presented(Millis()); });
}

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const Settings& settings) { return std::make_unique<WindowHost>(settings); }

}  // namespace tahlos
