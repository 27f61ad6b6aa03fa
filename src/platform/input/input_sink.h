// Where input is fed: the script player, the automatic operator and the
// window's events hand buttons, motion and keys to a sink (the host), which
// the show then reads at its polls.
#pragma once

#include <cstdint>

#include "platform/input/pc_key.h"

namespace tahlos {

class InputSink {
 public:
  virtual ~InputSink() = default;

  // A button (kLeftButton, kRightButton, kMiddleButton) went down or up now,
  // or at the clock time at_ms.
  virtual void FeedButton(int button_bit, bool down) = 0;
  virtual void FeedButton(int button_bit, bool down, uint32_t at_ms) = 0;
  virtual void FeedMotion(int x, int y) = 0;  // framebuffer pixels, clamped to the range
  virtual bool FeedKey(PcKey key) = 0;        // false: the buffer was full, key dropped
  // A left click made at the clock time at_ms on the place (x, y), which the
  // show has not seen the cursor on yet: the cursor goes there now, and the
  // click is kept as a click in the show window is (see HostBase).
  virtual void ClickAt(int x, int y, uint32_t at_ms) = 0;

  // What a feeder may look at: graphics have started; the cursor is shown.
  virtual bool InGraphics() const = 0;
  virtual bool CursorShown() const = 0;
};

}  // namespace tahlos
