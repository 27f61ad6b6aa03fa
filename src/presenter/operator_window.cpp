/*
 * Draws the operator's picture with an SDL renderer, on a window or on a surface in memory, and
 * turns clicks on the bell buttons into clicks for the show. Frame, Shot and LayOut first copy
 * state, console and notices into the drawn_ members and then call Draw, whose parts read those
 * copies; Frame compares them with fresh values to skip a picture that would look the same.
 * Positions are in units of a 1280x800 layout, and Draw sets the scales that writing, filling and
 * hit-testing share.
 */
#include "presenter/operator_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "facts/show_facts.h"
#include "platform/host/host_base.h"
#include "platform/io/temp_file.h"
#include "presenter/notices.h"
#include "presenter/window_names.h"

namespace tahlos {

namespace {

constexpr int kW = 1280, kH = 800;        // the layout's own size
constexpr uint32_t kFrameMs = 1000 / 30;  // at most 30 pictures a second

constexpr SDL_Color kBack{18, 22, 36, 255};
constexpr SDL_Color kPanel{30, 36, 56, 255};
constexpr SDL_Color kText{235, 235, 240, 255};
constexpr SDL_Color kDim{120, 126, 150, 255};
constexpr SDL_Color kYellow{255, 214, 64, 255};
constexpr SDL_Color kCalled{40, 130, 80, 255};
constexpr SDL_Color kLatest{220, 60, 50, 255};
constexpr SDL_Color kAlert{200, 40, 40, 255};

enum class Align { Left, Center, Right };

struct Rect {
  int x, y, w, h;
  // The right and bottom edges are outside: a button at x 40 of width 80 holds 40 to 119.
  bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where bell k's button stands (layout units).
Rect BellButton(int k) { return {40 + (k - 1) * 95, 652, 80, 70}; }

constexpr int kFullCard = 6;  // the figures' index of the full card

bool Opened(const DuelState& d, int k) { return std::find(d.opened.begin(), d.opened.end(), k) != d.opened.end(); }

// Holds model by reference, so the model must outlive the window. One of Open, OpenOffscreen or
// LayOut has to succeed before Frame or Shot can draw.
class OperatorWindow final : public SideWindow {
 public:
  OperatorWindow(const StateModel& model, Lang lang) : model_(model), lang_(lang) {}
  ~OperatorWindow() override;

  bool Open(const SidePlace& place, std::string& why) override;
  bool OpenOffscreen(std::string& why) override;
  bool Shot(const std::string& path, uint32_t ms, std::string& why) override;
  uint32_t WindowId() const override { return id_; }
  bool Handle(const SDL_Event& e, uint32_t at_ms, HostBase& host) override;
  void Frame(uint32_t ms) override;
  void BringBack() override;
  // One picture of state in an off-screen window of w x h, its texts into boxes.
  bool LayOut(const ShowState& state, const ConsoleView& console, int w, int h, std::vector<TextBox>& boxes,
              std::string& why, uint32_t ms);

 private:
  // One rendered text with its size in pixels. texts_ owns the texture; Forget destroys it.
  struct Cached {
    SDL_Texture* texture;
    int w, h;
  };

  TTF_Font* Font(int size, bool bold);
  void Write(int x, int y, int size, SDL_Color color, const std::string& text, Align align = Align::Left,
             bool bold = false);
  void Fill(const Rect& r, SDL_Color color);
  void FitFrame(const SidePlace& place);
  void Draw(uint32_t ms);
  void DrawStatus(const ShowState& s, uint32_t ms);
  void DrawBall(const ShowState& s);
  void DrawTicket(const ShowState& s, const TicketGrid& grid);
  void DrawRound(const ShowState& s);
  void DrawBoard(const ShowState& s);
  void DrawFigures(const ShowState& s);
  void DrawMoney(const ShowState& s);
  void DrawControls(const ShowState& s);
  // Layout units to window pixels: across and down by the window's own
  // shape, text by the smaller of the two.
  int PxX(double v) const { return static_cast<int>(std::lround(v * scale_x_)); }
  int PxY(double v) const { return static_cast<int>(std::lround(v * scale_y_)); }
  int Px(double v) const { return static_cast<int>(std::lround(v * scale_)); }
  // The size is the difference of the rounded edges, not a rounded width, so neighbours meet
  // exactly. At a scale of 1.25, x 2 and w 2 give edges 3 and 5, a width of 2; rounding the width
  // by itself would give 3 and overlap the next rectangle.
  SDL_Rect Window(const Rect& r) const {
    return {PxX(r.x), PxY(r.y), PxX(r.x + r.w) - PxX(r.x), PxY(r.y + r.h) - PxY(r.y)};
  }
  const Cached* Rendered(int px, bool bold, SDL_Color color, const std::string& text);
  // Also remembers the panel, because Write measures its room against panel_: call this before the
  // texts that stand on it.
  void Panel(const Rect& r, SDL_Color color) {
    Fill(r, color);
    panel_ = r;
  }
  void Forget();

  const StateModel& model_;
  Lang lang_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t id_ = 0;
  SDL_Surface* surface_ = nullptr;  // off screen: what the renderer draws on
  // Set only after TTF_Init succeeds, so that the destructor calls TTF_Quit just when there is
  // something to undo.
  bool ttf_started_ = false;
  bool StartText(std::string& why);
  double scale_ = 1, scale_x_ = 1, scale_y_ = 1;
  Rect panel_{0, 0, kW, kH};  // the panel being written on
  // Not owned, and null except while LayOut draws.
  std::vector<TextBox>* boxes_ = nullptr;  // where the texts written go, when asked
  int offscreen_w_ = kW, offscreen_h_ = kH;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::string, Cached> texts_;
  // The copies behind the last picture: Draw reads them, and Frame compares them with the present
  // values.
  ShowState drawn_;
  ConsoleView drawn_console_;
  std::string drawn_countdown_;
  std::vector<std::string> drawn_notices_;
  // Asks for a picture even if no value has changed, as after a window event or when the window is
  // brought back.
  bool must_draw_ = true;
  uint32_t last_frame_ms_ = 0;
  bool bell_click_ = false;  // the button of a bell press is still down
  SidePlace place_;          // where it opened, frame included
  bool framed_ = false;      // fitted to its window manager's frame once shown
};

// The order matters: textures go before the renderer that made them, fonts before TTF_Quit, and
// the surface after the software renderer that draws on it.
OperatorWindow::~OperatorWindow() {
  Forget();
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  if (ttf_started_) TTF_Quit();
}

bool OperatorWindow::StartText(std::string& why) {
  if (TTF_Init() != 0) {
    why = TTF_GetError();
    return false;
  }
  ttf_started_ = true;
  // Opens both faces now, so that a missing font file fails here with a reason. Later, Write just
  // returns when it has no font and the text would be absent without a word.
  if (Font(20, false) == nullptr || Font(20, true) == nullptr) {
    why = TTF_GetError();
    return false;
  }
  return true;
}

bool OperatorWindow::OpenOffscreen(std::string& why) {
  if (!StartText(why)) return false;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, offscreen_w_, offscreen_h_, 32, SDL_PIXELFORMAT_ARGB8888);
  // If the surface could not be made, renderer_ stays null and the one check below reports either
  // failure.
  if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_ == nullptr) why = SDL_GetError();
  return renderer_ != nullptr;
}

bool OperatorWindow::Shot(const std::string& path, uint32_t ms, std::string& why) {
  if (renderer_ == nullptr) return false;
  // Takes fresh copies itself instead of relying on Frame, which may have skipped or not yet run.
  // This also makes the picture independent of the limit on frames.
  drawn_ = model_.Current();
  drawn_notices_ = SideNotices().Lines();
  drawn_console_ = model_.Console();
  Draw(ms);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // Read before presenting, since SDL does not promise the back buffer's contents after
  // SDL_RenderPresent. A row is w words of four bytes, hence the pitch of w * 4 here and in the
  // PNG call.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (window_ != nullptr) SDL_RenderPresent(renderer_);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_BGRA;  // ARGB8888 words, as bytes on a little-endian machine
  return WriteWhole(
      path,
      [&](std::FILE* f, std::string& encoding) {
        if (png_image_write_to_stdio(&image, f, 0, pixels.data(), w * 4, nullptr) != 0) return true;
        encoding = image.message[0] != '\0' ? image.message : "cannot write the file";
        return false;
      },
      why);
}

bool OperatorWindow::Open(const SidePlace& place, std::string& why) {
  if (!StartText(why)) return false;
  // Lets the click that gives the window focus arrive as a button press too, so a bell button
  // answers the first click even while the show window has the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // X11 takes a title in the C library's character set; the program runs in
  // the "C" one, which has no en dash: UTF-8 while the window is made.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string that the pointer
  // leads to.
  const std::string saved = locale != nullptr ? locale : "C";
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // Made hidden so that its names are set before it first appears; BringBack shows it at the end,
  // unless the place asks for a hidden window.
  window_ = SDL_CreateWindow("Tahlos – operator", place.x, place.y, place.w, place.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  std::setlocale(LC_CTYPE, saved.c_str());
  // Named so that tools find it and a window manager's rule can place it.
  NameWindow(window_, "Tahlos – operator", "Tahlos - operator", "tahlos-operator", "Tahlos");
  // A window that failed leaves renderer_ null as well, so the next check covers both calls.
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    why = SDL_GetError();
    return false;
  }
  id_ = SDL_GetWindowID(window_);
  place_ = place;
  if (!place.hidden) BringBack();
  return true;
}

// A window manager's frame goes round the window: the window shrinks so that
// the frame stays in the place given (and the foot line on the display).
// The frame is known some time after the window is shown: tried at each of
// its window events until it is.
void OperatorWindow::FitFrame(const SidePlace& place) {
  if (framed_ || place.hidden) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  // All zeros is taken as a frame not known yet, so framed_ stays false and a later window event
  // tries again. Once framed_ is set, the operator's own moves and resizes are left alone.
  if (top + left + bottom + right == 0) return;
  framed_ = true;
  // The position set is that of the area inside the frame. A place of 1280x800 at (0, 0) with
  // borders of 30 at the top and 2 on the other sides gives a window of 1276x768 at (2, 30). The
  // size is kept at 1 or more because SDL refuses anything less.
  SDL_SetWindowSize(window_, std::max(1, place.w - left - right), std::max(1, place.h - top - bottom));
  SDL_SetWindowPosition(window_, place.x + left, place.y + top);
}

void OperatorWindow::BringBack() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
  // Cleared before FitFrame, which does nothing for a hidden place. A window opened hidden thus
  // gets its fitting when it is first brought back.
  place_.hidden = false;
  FitFrame(place_);
  must_draw_ = true;
}

// Every pointer handed out by Rendered dangles after this, so none may be kept from one text to
// the next.
void OperatorWindow::Forget() {
  for (auto& [key, cached] : texts_) SDL_DestroyTexture(cached.texture);
  texts_.clear();
}

// Opens each size and weight once and keeps it until the destructor. A failed open is not
// remembered: it returns null and the next call tries again. Sizes under 4 open at 4 px but are
// stored under the size asked for.
TTF_Font* OperatorWindow::Font(int size, bool bold) {
  const auto key = std::make_pair(size, bold);
  if (auto hit = fonts_.find(key); hit != fonts_.end()) return hit->second;
  TTF_Font* font = TTF_OpenFont(bold ? TAHLOS_FONT_BOLD : TAHLOS_FONT, std::max(size, 4));
  if (font != nullptr) fonts_[key] = font;
  return font;
}

const OperatorWindow::Cached* OperatorWindow::Rendered(int px, bool bold, SDL_Color color, const std::string& text) {
  // The key holds all that changes the pixels, such as "24b255,214,64|Next" for bold yellow at 24
  // px. Alpha is left out because the colours here all have 255; a translucent one would have to
  // be added to the key.
  const std::string key = std::to_string(px) + (bold ? "b" : "r") + std::to_string(color.r) + "," +
                          std::to_string(color.g) + "," + std::to_string(color.b) + "|" + text;
  auto hit = texts_.find(key);
  if (hit == texts_.end()) {
    // The countdown and the clock keep bringing new texts, so the cache is emptied whole once it
    // has passed 4000 entries. This happens before the insert, so the entry returned survives it.
    if (texts_.size() > 4000) Forget();
    TTF_Font* font = Font(px, bold);
    if (font == nullptr) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    hit = texts_.emplace(key, Cached{texture, surface->w, surface->h}).first;
    SDL_FreeSurface(surface);
  }
  // Map entries keep their address when others are added, so the pointer holds until the next
  // Forget.
  return &hit->second;
}

namespace {

// The text in lines no wider than width, broken after spaces (one word a
// line at the least).
std::vector<std::string> Wrapped(TTF_Font* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    // A word takes its following space along, so joining words restores the text as it was; at the
    // end of the text there is no space to take.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string word = text.substr(at, end - at);
    // Measured without trailing spaces, which would otherwise push a word that just fits onto the
    // next line.
    std::string longer = line + word;
    while (!longer.empty() && longer.back() == ' ') longer.pop_back();
    int w = 0;
    TTF_SizeUTF8(font, longer.c_str(), &w, nullptr);
    // With room for "lost broker" but not for "lost broker now", the third word finds the line too
    // wide: "lost broker" is stored and "now" starts the next line. An empty line takes its word
    // whatever the width, so a single long word stays whole and may stick out.
    if (w > width && !line.empty()) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line = word;
    } else {
      line += word;
    }
    at = end;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// A text that is too wide for the rest of its panel is set smaller, by a
// quarter at most and not below 12 px (unless it is smaller already), and
// then broken into lines.
void OperatorWindow::Write(int x, int y, int size, SDL_Color color, const std::string& text, Align align,
                           bool bold) {
  if (text.empty()) return;
  constexpr int kMargin = 8, kLeast = 12;
  const int room_left = x - panel_.x - kMargin, room_right = panel_.x + panel_.w - kMargin - x;
  // Centred text may use twice the nearer side, so that it stays centred within both margins. At x
  // 156 on the panel from 16 to 296, each side has 132 units and the room is 264. The room is in
  // layout units and turns into pixels below.
  const int room = align == Align::Left ? room_right : align == Align::Right ? room_left : 2 * std::min(room_left, room_right);
  const int width = PxX(room);
  int px = Px(size);
  TTF_Font* font = nullptr;
  int w = 0;
  for (;; --px) {
    font = Font(px, bold);
    if (font == nullptr) return;
    TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
    // The floor is three quarters of the wanted size, but 12 px if that is more, and never above
    // the wanted size. 40 px may go down to 30, 15 px stops at 12, and 10 px is not reduced at
    // all. Since px falls by one each time, the loop always reaches the floor.
    if (w <= width || px <= std::max(std::min(Px(size), kLeast), Px(size) * 3 / 4)) break;
  }
  // Still too wide at the floor means breaking into lines, measured with the same font as the loop
  // ended on.
  const std::vector<std::string> lines = w <= width ? std::vector<std::string>{text} : Wrapped(font, text, width);
  int top = PxY(y);
  for (const std::string& line : lines) {
    const Cached* c = Rendered(px, bold, color, line);
    if (c == nullptr) return;
    // Each line is aligned by itself: x is its left edge, its middle or its right edge.
    int left = PxX(x);
    if (align == Align::Center) left -= c->w / 2;
    if (align == Align::Right) left -= c->w;
    // Drawn at the size it was rendered at, never stretched; only positions and filled areas
    // follow the window's shape.
    const SDL_Rect to{left, top, c->w, c->h};
    SDL_RenderCopy(renderer_, c->texture, nullptr, &to);
    if (boxes_ != nullptr) {
      const SDL_Rect p = Window(panel_);
      // Records the size actually used and one box per broken line, so a text in two lines gives
      // two entries.
      boxes_->push_back({line, px, {to.x, to.y, to.w, to.h}, {p.x, p.y, p.w, p.h}});
    }
    top += TTF_FontLineSkip(font);
  }
}

// Leaves panel_ as it is: a ticket cell or a bell button is filled without narrowing the room of
// the text written on it.
void OperatorWindow::Fill(const Rect& r, SDL_Color color) {
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  const SDL_Rect to = Window(r);
  SDL_RenderFillRect(renderer_, &to);
}

// Returns true when the event was used up here and false when nothing was done with it.
bool OperatorWindow::Handle(const SDL_Event& e, uint32_t at_ms, HostBase& host) {
  if (e.type == SDL_WINDOWEVENT) {
    // Resizing or uncovering the window can spoil the picture although the state is the same, so
    // any window event asks for a new one.
    must_draw_ = true;
    FitFrame(place_);
    // The show draws its own cursor and hides the system's; here the
    // operator needs a pointer.
    if (e.window.event == SDL_WINDOWEVENT_ENTER) SDL_ShowCursor(SDL_ENABLE);
    if (e.window.event == SDL_WINDOWEVENT_LEAVE) SDL_ShowCursor(SDL_DISABLE);
    // Only hidden, not destroyed: the renderer and the caches stay, and BringBack can show it
    // again.
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) SDL_HideWindow(window_);
    return true;
  }
  if (e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) return false;
  // The release belonging to a press on a bell button is used up too, wherever the pointer is by
  // then. Otherwise the caller would get a release whose press it never saw.
  if (e.type == SDL_MOUSEBUTTONUP && bell_click_ && e.button.button == SDL_BUTTON_LEFT) {
    bell_click_ = false;
    return true;
  }
  const ShowState& s = model_.Current();
  if (e.type != SDL_MOUSEBUTTONDOWN || e.button.button != SDL_BUTTON_LEFT || s.mode != Mode::Duel || !s.duel)
    return false;
  // Undoes the scaling of the last Draw to compare in layout units. In a window of 1920x1200 both
  // scales are 1.5, so a click at (210, 1050) becomes (140, 700), inside bell 2's button, which
  // spans 135 to 214 across and 652 to 721 down.
  const int x = static_cast<int>(e.button.x / scale_x_), y = static_cast<int>(e.button.y / scale_y_);
  for (int k = 1; k <= s.duel->bells; ++k) {
    // The buttons are 80 wide but 95 apart; a click in a gap matches none and is returned as
    // unused.
    if (!BellButton(k).Holds(x, y)) continue;
    // An open bell's button is disabled; another puts the cursor on its bell
    // and clicks there, kept or dropped as a click in the show window.
    if (!Opened(*s.duel, k)) host.ClickAt(facts::BellScreenX(k), facts::kBellScreenY, at_ms);
    // Set for an opened bell as well, since its press is used up even though it does nothing.
    bell_click_ = true;
    return true;
  }
  return false;
}

void OperatorWindow::Frame(uint32_t ms) {
  // The unsigned difference stays right when the millisecond clock wraps round to 0.
  // last_frame_ms_ moves only when a picture is drawn, so after a quiet spell a change shows at
  // the next call.
  if (renderer_ == nullptr || ms - last_frame_ms_ < kFrameMs) return;
  const ShowState& s = model_.Current();
  const ConsoleView& c = model_.Console();
  // What changes with the clock alone: the countdown (tenths) and the show's clock (seconds).
  std::string countdown;
  // Cut to the tenths, so that time passing within a tenth causes no new picture: a wait ending at
  // 5250 seen at 5000 gives "2". A wait already over stays at "0", as the subtraction would
  // otherwise wrap to a huge number.
  if (s.wait_ends_at) countdown = std::to_string((*s.wait_ends_at > ms ? *s.wait_ends_at - ms : 0) / 100);
  std::vector<std::string> notices = SideNotices().Lines();
  // The bar keeps the two figures apart: 2 tenths left and 61 seconds gone make "2|61".
  if (c.show_began_at) countdown += "|" + std::to_string((ms - *c.show_began_at) / 1000);
  if (!must_draw_ && s == drawn_ && c == drawn_console_ && countdown == drawn_countdown_ &&
      notices == drawn_notices_)
    return;
  last_frame_ms_ = ms;
  drawn_ = s;
  drawn_console_ = c;
  drawn_countdown_ = countdown;
  // Moved last, after the comparison above; the local list is not used again.
  drawn_notices_ = std::move(notices);
  must_draw_ = false;
  Draw(ms);
  SDL_RenderPresent(renderer_);
}

// Reads only the drawn_ copies, so whoever calls it must fill them first.
void OperatorWindow::Draw(uint32_t ms) {
  int w = kW, h = kH;
  // Asked for at each picture, so a resized window needs no handling elsewhere.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  scale_x_ = w / double(kW);
  scale_y_ = h / double(kH);
  // Text takes the smaller scale so that its letters keep their shape. In a window of 1920x800
  // panels stretch by 1.5 across and 1 down, and text stays at 1.
  const double scale = std::min(scale_x_, scale_y_);
  // Cached texts are stored by pixel size, and at a new scale most of those sizes would not be
  // asked for again. The fonts are kept.
  if (scale != scale_) Forget();
  scale_ = scale;
  SDL_SetRenderDrawColor(renderer_, kBack.r, kBack.g, kBack.b, 255);
  SDL_RenderClear(renderer_);
  const ShowState& s = drawn_;
  DrawStatus(s, ms);
  DrawBall(s);
  DrawRound(s);
  DrawBoard(s);
  DrawFigures(s);
  DrawMoney(s);
  DrawControls(s);
}

void OperatorWindow::DrawStatus(const ShowState& s, uint32_t ms) {
  const ConsoleView& c = drawn_console_;
  // Paused and quit share the red panel, and both keep the next step visible as running does.
  const bool stop = s.mode == Mode::Paused || s.mode == Mode::Quit;
  Panel({16, 16, 608, 190}, stop ? kAlert : kPanel);
  Write(32, 24, 40, kText, Headline(lang_, s), Align::Left, true);
  std::string detail = Format(Text(lang_, Label::Pace), s.pace_ms);
  // ms must come from the same clock as wait_ends_at. A wait that is over shows as zero.
  if (s.wait_ends_at) detail += ", " + Seconds(lang_, Label::NextStep, *s.wait_ends_at > ms ? *s.wait_ends_at - ms : 0);
  if (stop && c.paused_wait_left) detail += ", " + Seconds(lang_, Label::WaitLeft, *c.paused_wait_left);
  Write(32, 84, 24, kText, detail);
  const std::string next = NextStepText(lang_, c.next);
  if ((stop || s.mode == Mode::Running) && !next.empty())
    Write(32, 120, 24, kYellow, Format(Text(lang_, Label::Next), next.c_str()), Align::Left, true);
  if (c.show_began_at)
    Write(608, 122, 20, kText, Format(Text(lang_, Label::ShowClock), ClockText(ms - *c.show_began_at).c_str()),
          Align::Right);
  // The notices beside the show (the web's addresses, a lost broker): the first two.
  for (size_t i = 0; i < std::min<size_t>(2, drawn_notices_.size()); ++i)
    Write(32, 156 + 24 * static_cast<int>(i), 16, kDim, drawn_notices_[i]);
}

void OperatorWindow::DrawBall(const ShowState& s) {
  Panel({16, 222, 280, 300}, kPanel);
  // 0 stands for no ball yet; only the count of draws is written then.
  if (s.ball() != 0) {
    Write(156, 236, 56, kYellow, std::string(1, LetterOf(s.ball())), Align::Center, true);
    Write(156, 300, 120, kText, std::to_string(s.ball()), Align::Center, true);
  }
  Write(156, 460, 32, kText, Format(Text(lang_, Label::Draw), s.draws()), Align::Center, true);
  Panel({312, 222, 312, 300}, kPanel);
  // A ticket on show takes the place of the last five numbers, in the same panel.
  if (drawn_console_.shown) return DrawTicket(s, *drawn_console_.shown);
  Write(328, 230, 22, kDim, Text(lang_, Label::LastFive));
  const size_t n = std::min<size_t>(5, s.called.size());
  for (size_t i = 0; i < n; ++i) {
    // Counts back from the end, where the latest call stands: with 8 called, the rows take indexes
    // 7 down to 3.
    const uint8_t number = s.called[s.called.size() - 1 - i];
    Write(340, 268 + static_cast<int>(i) * 48, i == 0 ? 36 : 30, i == 0 ? kYellow : kText,
          std::string(1, LetterOf(number)) + " " + std::to_string(number), Align::Left, i == 0);
  }
}

// The ticket shown over the drum, as its grid: its called numbers marked,
// the latest ball in red.
void OperatorWindow::DrawTicket(const ShowState& s, const TicketGrid& grid) {
  // Each cell is filled 6 units short of its pitch, which leaves the gaps between cells. Text is
  // therefore centred at half the pitch less 3, the middle of the filled 50 units.
  constexpr int kLeft = 330, kTop = 292, kCell = 56, kRow = 44;
  Write(328, 230, 22, kDim, Format(Text(lang_, Label::Ticket), s.ticket_shown));
  for (int L = 0; L < 5; ++L) {
    const int x = kLeft + L * kCell;
    Write(x + kCell / 2 - 3, 260, 22, kYellow, std::string(1, "BINGO"[L]), Align::Center, true);
    for (int r = 0; r < 5; ++r) {
      const int y = kTop + r * kRow;
      // The grid is indexed by letter first and row second.
      const uint8_t number = grid.number[L][r];
      const bool called = grid.called[L][r];
      if (called) Fill({x, y, kCell - 6, kRow - 6}, number == s.ball() ? kLatest : kCalled);
      Write(x + kCell / 2 - 3, y + 5, 22, called ? kText : kDim, std::to_string(number), Align::Center, called);
    }
  }
}

void OperatorWindow::DrawRound(const ShowState& s) {
  Panel({16, 538, 608, 196}, kPanel);
  // At most one round is shown, tried in this order: the absolute winner, then the wheel, then the
  // duel. With none of them the panel stays empty.
  if (s.absolute) {
    std::string tickets;
    for (uint8_t t : s.absolute->tickets) tickets += (tickets.empty() ? "" : ", ") + std::to_string(t);
    Write(32, 552, 22, kYellow,
          Format(Text(lang_, Label::AbsoluteWinner), tickets.c_str(), MoneyText(lang_, s.absolute->money).c_str()),
          Align::Left, true);
  } else if (s.wheel) {
    const WheelState& w = *s.wheel;
    Write(32, 552, 26, kYellow, Format(Text(lang_, Label::WheelFor), w.ticket), Align::Left, true);
    // Any spin other than slowing or stopped, starting included, is worded as spinning.
    const Label spin = w.spin == WheelState::Spin::Slowing ? Label::WheelSlowing
                       : w.spin == WheelState::Spin::Stopped ? Label::WheelStopped
                                                             : Label::WheelSpinning;
    Write(32, 592, 22, kText, Text(lang_, spin));
    Write(608, 592, 22, kYellow, Format(Text(lang_, Label::WheelMultiplier), w.multiplier), Align::Right, true);
    std::string results;
    for (const std::string& r : w.results) results += (results.empty() ? "" : ", ") + r;
    if (!results.empty()) Write(32, 624, 22, kText, Format(Text(lang_, Label::WheelResults), results.c_str()));
    // Tickets count from 1 and s.money from 0, so the range is checked before the element w.ticket
    // - 1 is read.
    if (w.done && w.ticket >= 1 && w.ticket <= s.money.size()) {
      Write(32, 656, 22, kYellow,
            Format(Text(lang_, Label::WheelChange), MoneyText(lang_, w.change).c_str(),
                   MoneyText(lang_, s.money[w.ticket - 1].money).c_str()));
    }
  } else if (s.duel) {
    const DuelState& d = *s.duel;
    Write(32, 552, 26, kYellow, Format(Text(lang_, Label::DuelOf), d.first, d.second), Align::Left, true);
    Write(32, 588, 22, kText, Format(Text(lang_, Label::DuelBells), d.bells, d.wrong));
    // A winner of 0 means the duel is still open, and the line then names the ticket on turn.
    if (d.winner != 0) {
      Write(32, 616, 22, kYellow, Format(Text(lang_, Label::DuelWinner), d.winner, MoneyText(lang_, d.prize).c_str()),
            Align::Left, true);
    } else {
      Write(32, 616, 22, kYellow, Format(Text(lang_, Label::DuelOnTurn), d.on_turn), Align::Left, true);
    }
    for (int k = 1; k <= d.bells; ++k) {
      const bool opened = Opened(d, k);
      // The same rectangles that Handle tests clicks against, so picture and click cannot drift
      // apart. Six bells end at 595, inside the panel's edge at 624.
      const Rect b = BellButton(k);
      // Opened goes before framed: an opened bell looks disabled even while the frame stands on
      // it.
      Fill(b, opened ? kBack : k == d.framed ? kYellow : kDim);
      Write(b.x + b.w / 2, b.y + 10, 40, opened ? kDim : kBack, std::to_string(k), Align::Center, true);
    }
  }
}

void OperatorWindow::DrawBoard(const ShowState& s) {
  Panel({640, 16, 270, 718}, kPanel);
  constexpr int kCol = 52, kRow = 33;
  for (int L = 0; L < 5; ++L) {
    const int x = 650 + L * kCol;
    Write(x + kCol / 2 - 2, 20, 26, kYellow, std::string(1, "BINGO"[L]), Align::Center, true);
    for (int i = 0; i < 20; ++i) {
      // Twenty numbers to a letter: the third column (L 2) at its fifth row (i 4) is 2 * 20 + 4 +
      // 1 = 45.
      const uint8_t number = static_cast<uint8_t>(L * 20 + i + 1);
      const bool called = std::find(s.called.begin(), s.called.end(), number) != s.called.end();
      const bool latest = number == s.ball();
      const int y = 56 + i * kRow;
      // The latest ball's red needs the number to be among the called ones as well.
      if (called) Fill({x, y, kCol - 6, kRow - 4}, latest ? kLatest : kCalled);
      Write(x + kCol / 2 - 3, y + 3, 20, called ? kText : kDim, std::to_string(number), Align::Center, called);
    }
  }
}

void OperatorWindow::DrawFigures(const ShowState& s) {
  Panel({926, 16, 338, 368}, kPanel);
  Write(940, 20, 22, kDim, Text(lang_, Label::Figures));
  // Each figure has 36 units: its name and prize first, its status 18 below.
  for (int k = 0; k < kFigures; ++k) {
    const FigureState& f = s.figures[k];
    const int y = 50 + k * 36;
    Write(940, y, 18, f.won ? kYellow : kText, std::string(FigureName(lang_, k)) + "  " +
                                                   MoneyText(lang_, kFigurePrizes[k]), Align::Left, f.won);
    std::string tickets;
    for (const Paid& p : f.paid) tickets += (tickets.empty() ? "" : ", ") + std::to_string(p.ticket);
    const int waiting = k == kFullCard ? drawn_console_.waiting_for_full_card : 0;
    // Won goes before waiting, and waiting before not won. The prize named is the one paid to the
    // first winner, or the listed prize if no payment is recorded.
    const std::string status =
        f.won        ? Format(Text(lang_, Label::WonBy), tickets.c_str(), f.draw,
                              MoneyText(lang_, f.paid.empty() ? kFigurePrizes[k] : f.paid.front().prize).c_str())
        : waiting > 0 ? Format(Text(lang_, Label::WaitingFullCard), waiting)
                      : Text(lang_, Label::NotWon);
    Write(956, y + 18, 15, f.won ? kText : kDim, status);
  }
  // The dice: which tickets have thrown faces so far (the faces stand by the money).
  std::string dice;
  for (size_t i = 0; i < s.money.size(); ++i)
    if (!s.money[i].dice.empty()) dice += (dice.empty() ? "" : ", ") + std::to_string(i + 1);
  // The index one past the last figure names the dice, in the row that follows the figures. The
  // colon is added only when tickets follow it.
  Write(940, 50 + kFigures * 36, 18, kText, std::string(FigureName(lang_, kFigures)) + (dice.empty() ? "" : ": ") + dice,
        Align::Left, true);
}

void OperatorWindow::DrawMoney(const ShowState& s) {
  Panel({926, 394, 338, 340}, kPanel);
  Write(940, 396, 22, kDim, Text(lang_, Label::Money));
  // While nobody has won anything, nobody leads.
  std::vector<uint8_t> leaders = s.Leaders();
  // leaders holds ticket numbers from 1, hence the - 1u; the test for empty has to come first, as
  // front() needs an element.
  if (!leaders.empty() && s.money[leaders.front() - 1u].money <= 0) leaders.clear();
  for (size_t i = 0; i < s.money.size(); ++i) {
    const TicketState& t = s.money[i];
    // Ten tickets to a column: index 12 is ticket 13, in column 1 and row 2, at x 1106 and y 486.
    const int column = static_cast<int>(i) / 10, row = static_cast<int>(i) % 10;
    const int x = 940 + column * 166, y = 426 + row * 30;
    const bool leads = std::find(leaders.begin(), leaders.end(), i + 1) != leaders.end();
    Write(x, y, 16, leads ? kYellow : kDim, (leads ? "★" : "") + std::to_string(i + 1), Align::Left, leads);
    Write(x + 150, y - 3, 18, leads ? kYellow : kText, MoneyText(lang_, t.money), Align::Right, true);
    // The dice faces paid, as die faces (U+2680..U+2685), and the starting credit.
    std::string line;
    // The third UTF-8 byte picks the face: 1 gives 0x80 (U+2680) and 6 gives 0x85 (U+2685). A face
    // outside 1 to 6 would make another character or a broken one.
    for (const DiceFace& d : t.dice) line += "\xe2\x9a" + std::string(1, static_cast<char>(0x80 + d.face - 1));
    if (t.credit != 0) line += (line.empty() ? "" : " ") + Format(Text(lang_, Label::Credit), MoneyText(lang_, t.credit).c_str());
    // Empty for a ticket with neither dice nor credit, and Write then draws nothing.
    Write(x + 24, y + 13, 15, kText, line);
  }
}

// Only what the show's routine reads at this moment.
std::string ControlsLine(Lang lang, const ShowState& s) {
  // Depends on the state alone, so OperatorControls gives the foot line's words without opening a
  // window.
  switch (s.mode) {
    case Mode::Paused:
      if (s.ticket_shown != 0) return Text(lang, Label::ControlsTicket);
      return Format(Text(lang, Label::ControlsPaused), TicketKeys(s.tickets).c_str());
    case Mode::Running: return Text(lang, Label::ControlsRunning);
    // During the titles, controls are named only while a wait is running.
    case Mode::Titles: return Text(lang, s.wait_ends_at ? Label::ControlsTitles : Label::ControlsNone);
    case Mode::Quit: return Text(lang, Label::ControlsQuit);
    case Mode::Wheel:
      // Keys are read only while the light runs at full speed: before, they
      // are thrown away when it starts; once it slows, nothing stops it.
      if (!s.wheel || s.wheel->spin == WheelState::Spin::Starting) return Text(lang, Label::ControlsNone);
      return Text(lang, s.wheel->spin == WheelState::Spin::Spinning ? Label::ControlsWheel : Label::ControlsWheelStops);
    case Mode::Duel:
      if (!s.duel || s.duel->on_turn == 0) return Text(lang, Label::ControlsNone);
      return Format(Text(lang, Label::ControlsDuel), s.duel->on_turn);
    default: return Text(lang, Label::ControlsNone);
  }
}

void OperatorWindow::DrawControls(const ShowState& s) {
  Panel({0, 748, kW, 52}, kYellow);
  Write(16, 758, 24, kBack, ControlsLine(lang_, s), Align::Left, true);
  Write(kW - 16, 762, 18, kBack, Text(lang_, Label::BringBack), Align::Right);
}

bool OperatorWindow::LayOut(const ShowState& state, const ConsoleView& console, int w, int h,
                            std::vector<TextBox>& boxes, std::string& why, uint32_t ms) {
  // Set before OpenOffscreen, which makes the surface in this size. With a renderer already there,
  // the size given changes nothing.
  offscreen_w_ = w;
  offscreen_h_ = h;
  if (renderer_ == nullptr && !OpenOffscreen(why)) return false;
  drawn_ = state;
  drawn_notices_ = SideNotices().Lines();
  drawn_console_ = console;
  // Lent for this one Draw and taken back after it, since the list belongs to the caller.
  boxes_ = &boxes;
  Draw(ms);
  boxes_ = nullptr;
  return true;
}

}  // namespace

bool LayOutOperatorWindow(const ShowState& state, const ConsoleView& console, Lang lang, int w, int h,
                          std::vector<TextBox>& boxes, std::string& why, uint32_t ms) {
  // Only there because the constructor needs a model; LayOut draws the state and console it is
  // given. The notices still come from the program's own set, so they appear among the boxes.
  const StateModel model([] { return true; });
  OperatorWindow window(model, lang);
  return window.LayOut(state, console, w, h, boxes, why, ms);
}

std::string OperatorControls(const ShowState& state, Lang lang) { return ControlsLine(lang, state); }

// The window keeps a reference to model, which must live longer than the window returned.
std::unique_ptr<SideWindow> MakeOperatorWindow(const StateModel& model, Lang lang) {
  return std::make_unique<OperatorWindow>(model, lang);
}

}  // namespace tahlos
