#include "platform/host/x11_lost.h"

#include <X11/Xlib.h>

#include "platform/runtime/signals.h"

namespace tahlos {

namespace {

// Xlib's own handler calls exit(), whose destructors would call into the
// lost display again and wait there.
int OnLostDisplay(Display* /*display*/) {
  EndAtOnce("the display went away (the connection to the X server broke): the show ends here", 1);
}

}  // namespace

void EndWhenTheX11DisplayIsLost() { XSetIOErrorHandler(OnLostDisplay); }

}  // namespace tahlos
