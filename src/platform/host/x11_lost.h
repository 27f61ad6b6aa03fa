// A window system that goes away (the X server ends, the remote session
// drops) must end the show, not hang it: every call into a lost X display
// waits on it for ever.
#pragma once

namespace tahlos {

// From now on, a lost X display ends the program at once (status 1), saying
// so in one line, with the cleanup of an ending signal: the temporary files
// go, the journal stays as last written.
void EndWhenTheX11DisplayIsLost();

}  // namespace tahlos
