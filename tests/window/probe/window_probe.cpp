// A small program for the window tests: opens the window host, draws a known
// picture and logs what it sees of the operator's input, one line each:
//   ready                     graphics started
//   at X Y                    the mouse position changed
//   buttons B at X Y          the button state changed
//   key N                     one byte read from the keyboard
// Usage: window_probe LOGFILE [cursor]   ("cursor" shows the game's cursor)
#include <cstdio>
#include <string>

#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/host.h"
#include "platform/runtime/settings.h"
#include "platform/host/window_host.h"

namespace tahlos {
namespace {

// Rows 0..3: four black pixels, four inverted, four white, four of the
// screen; the rows below leave the screen alone.
CursorMasks ProbeCursor() {
  CursorMasks m{};
  for (int row = 0; row < 16; ++row) {
    m[row] = row < 4 ? 0x0F0F : 0xFFFF;
    m[16 + row] = row < 4 ? 0x0FF0 : 0x0000;
  }
  return m;
}

void DrawPicture() {
  SetFillStyle(SolidFill, Blue);
  Bar(0, 0, kScreenW - 1, kScreenH - 1);
  SetFillStyle(SolidFill, Red);
  Bar(100, 100, 109, 109);
  SetFillStyle(SolidFill, White);
  Bar(0, 0, 0, 0);
  Bar(kScreenW - 1, kScreenH - 1, kScreenW - 1, kScreenH - 1);
}

int Probe(FILE* log, bool cursor) {
  std::string why;
  if (!TheHost().StartGraphics(why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  DrawPicture();
  TheHost().SetCursorShape(2, 1, ProbeCursor());
  TheHost().ShowCursor(cursor);
  std::fprintf(log, "ready\n");
  std::fflush(log);
  MouseState last{-1, -1, -1};
  for (unsigned round = 0;; ++round) {
    const MouseState m = TheHost().MouseStatus();
    if (m.x != last.x || m.y != last.y) std::fprintf(log, "at %d %d\n", m.x, m.y);
    if (m.buttons != last.buttons) std::fprintf(log, "buttons %d at %d %d\n", m.buttons, m.x, m.y);
    last = m;
    while (TheHost().KeyPressed()) std::fprintf(log, "key %d\n", TheHost().ReadKey());
    std::fflush(log);
    // Like the show: mostly polls in a row, now and then a wait.
    if (round % 8 == 0) TheHost().Delay(3);
  }
}

}  // namespace
}  // namespace tahlos

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe LOGFILE [cursor]\n");
    return 2;
  }
  FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const bool cursor = argc > 2 && std::string(argv[2]) == "cursor";
  tahlos::InstallHost(tahlos::MakeWindowHost(tahlos::GetSettings()));
  int status = 0;
  try {
    status = tahlos::Probe(log, cursor);
  } catch (const tahlos::Halt& h) {
    status = h.status;
  }
  tahlos::TheHost().AtExit(status);
  std::fprintf(log, "exit %d\n", status);
  std::fclose(log);
  return status;
}
