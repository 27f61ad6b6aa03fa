// The floor of the window figures: the least an SDL2 window does to show the
// show's picture the way the window host does (software renderer, an ARGB
// streaming texture filled from palette indices; at a whole scale up to 4 it
// is the size the picture is shown at and filled enlarged, so the renderer
// only copies it), presenting on a fixed grid of the display's period while
// a square moves, and at once when a button is pressed (which turns
// the pixel at (100, 420) red, as the STOP sign does). It writes trace lines
// as TAHLOS_TRACE does: "MS present C" and "MS button-down B".
// Usage: floor_window TRACE SCALE|full
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_window TRACE SCALE|full\n");
    return 2;
  }
  std::FILE* trace = std::fopen(argv[1], "w");
  if (trace == nullptr) return 2;
  const bool full = std::string(argv[2]) == "full";
  const int scale = full ? 1 : std::max(1, std::atoi(argv[2]));
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW * scale,
                                        kH * scale, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_RenderSetLogicalSize(renderer, kW, kH);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_Texture* texture = nullptr;
  int enlarged = 0;
  SDL_DisplayMode mode;
  double period_ms = 1000.0 / 60;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) period_ms = 1000.0 / mode.refresh_rate;

  std::array<uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x111111);
  std::vector<uint8_t> screen(kW * kH, 1);
  int square = 0;
  bool stop = false;
  double next = NowMs();
  for (;;) {
    bool answer = false;
    SDL_Event e;
    const double wait = next - NowMs();
    if (SDL_WaitEventTimeout(&e, wait > 1 ? static_cast<int>(wait) : 1)) {
      do {
        if (e.type == SDL_QUIT) return 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          std::fprintf(trace, "%.3f button-down %d\n", NowMs() - (SDL_GetTicks() - e.button.timestamp),
                       e.button.button);
          stop = !stop;
          answer = true;
        }
      } while (SDL_PollEvent(&e));
    }
    const double now = NowMs();
    if (!answer && now < next) continue;
    // One step of the square, and the STOP pixel.
    std::memset(&screen[(square % kH) * kW], 1, kW);
    ++square;
    std::memset(&screen[(square % kH) * kW], 14, kW);
    screen[420 * kW + 100] = stop ? 4 : 1;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    const int s = sx >= 1 && sx <= 4 && sx == static_cast<int>(sx) && sx == sy ? static_cast<int>(sx) : 1;
    if (s != enlarged) {
      if (texture != nullptr) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW * s, kH * s);
      if (texture == nullptr) return 1;
      enlarged = s;
    }
    void* raw = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &raw, &pitch) == 0) {
      for (int y = 0; y < kH; ++y) {
        auto* first = static_cast<uint8_t*>(raw) + static_cast<size_t>(y) * s * pitch;
        auto* row = reinterpret_cast<uint32_t*>(first);
        for (int x = 0; x < kW; ++x)
          for (int k = 0; k < s; ++k) row[x * s + k] = palette[screen[y * kW + x] & 15];
        for (int k = 1; k < s; ++k) std::memcpy(first + k * pitch, first, sizeof(uint32_t) * kW * s);
      }
      SDL_UnlockTexture(texture);
    }
    if (square == 1) SDL_RenderClear(renderer);  // the software renderer keeps its picture
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    std::fprintf(trace, "%.3f present %d\n", NowMs(), screen[420 * kW + 100]);
    std::fflush(trace);
    if (now >= next) next = now - next < period_ms ? next + period_ms : now + period_ms;
  }
}
