// Where the window goes: which video driver shows one, which display, how large.
#include <SDL.h>

#include <algorithm>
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
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (SameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested) {
  constexpr std::string_view kWindowless[] = {"offscreen", "dummy", "evdev"};
  if (driver.empty()) return false;
  for (auto name : kWindowless) {
    if (SameName(driver, name)) return Names(requested, driver);
  }
  return true;
}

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

int OperatorDisplay(int show_display, int displays) {
  return displays > 1 && show_display == 0 ? 1 : 0;
}

int FittingScale(int bounds_w, int bounds_h) {
  return std::max(1, std::min(bounds_w / kScreenW, bounds_h / kScreenH));
}
}  // namespace tahlos
