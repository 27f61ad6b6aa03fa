// Where the window goes: which video driver shows one, which display, how large.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/window_host.h"
#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return SDL_tolower(static_cast<unsigned char>(x)) == SDL_tolower(static_cast<unsigned char>(y));
         });
}

// SDL_VIDEODRIVER may list several drivers, separated by commas.
bool Names(std::string_view list, std::string_view driver) {
  // Each pass tests the name before the next comma; without a comma, substr takes the whole rest
  // and the loop ends.
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (SameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// A driver without a window counts only when the request names it: "dummy" passes for "x11,dummy"
// but not for an empty request.
bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested) {
  constexpr std::string_view kWindowless[] = {"offscreen", "dummy", "evdev"};
  if (driver.empty()) return false;
  for (auto name : kWindowless) {
    if (SameName(driver, name)) return Names(requested, driver);
  }
  return true;
}

// With no request, or one out of range, the last display is taken: 5 asked of 2 gives 1. A count
// of zero is treated as one display.
int ShowDisplay(std::optional<int> asked, int displays) {
  const int last = std::max(1, displays) - 1;
  return asked && *asked >= 0 && *asked <= last ? *asked : last;
}

std::string ShowDisplayRefusal(std::optional<int> asked, int displays) {
  if (!asked || *asked < displays) return "";
  return "TAHLOS_SHOW_DISPLAY: '" + std::to_string(*asked) + "' names no display here (" +
         (displays == 1 ? std::string("there is one: 0") : "there are " + std::to_string(displays) + ": 0.." +
                                                              std::to_string(displays - 1)) + ")";
}

// Display 0, unless the show is there and a second exists; with a single display both windows
// share it.
int OperatorDisplay(int show_display, int displays) {
  return displays > 1 && show_display == 0 ? 1 : 0;
}

// show_here is set only when both windows share a display; without it the operator's window is
// centred in the usable area.
OperatorPlace PlaceOperatorWindow(const Box& usable, const std::optional<Box>& show_here, bool show_fullscreen,
                                  const Box& largest, const Box& smallest) {
  constexpr int kGap = 16;  // clear of both windows' frames
  const auto centred = [&](int x, int w) {
    const int h = std::min(largest.h, usable.h);
    return Box{x, usable.y + (usable.h - h) / 2, w, h};
  };
  const int whole_w = std::min(largest.w, usable.w);
  const Box whole = centred(usable.x + (usable.w - whole_w) / 2, whole_w);
  if (!show_here) return {whole, false, ""};
  // Hidden, it comes back where it fits best, over the show, when asked to.
  constexpr const char* kBringBack = " (F12 brings it up)";
  if (show_fullscreen) {
    return {whole, true, std::string("operator's window: hidden, the show is fullscreen on the only display") + kBringBack};
  }
  const Box& show = *show_here;
  // Free width on either side of the show, less the gap; it goes negative when the show touches
  // that edge. With 1920 usable from 0 and the show at 0 to 640, right is 1264 and left -16, so
  // the window opens at 656, 1264 wide.
  const int right = usable.Right() - show.Right() - kGap, left = show.x - usable.x - kGap;
  const int room = std::max(right, left);
  if (room < smallest.w || usable.h < smallest.h) {
    return {whole, true, std::string("operator's window: hidden, no room beside the show on the only display") + kBringBack};
  }
  const int w = std::min(largest.w, room);
  // Equal room goes to the right. On the left, x is counted back from the show, so a window
  // narrower than the room still stands next to it.
  return {centred(right >= left ? show.Right() + kGap : show.x - kGap - w, w), false, ""};
}

// Integer division keeps the scale whole, and the tighter side decides: 1920x1080 gives min(3, 2)
// = 2. Bounds smaller than the picture would give 0, hence the floor of 1.
int FittingScale(int bounds_w, int bounds_h) {
  return std::max(1, std::min(bounds_w / kScreenW, bounds_h / kScreenH));
}
}  // namespace tahlos
