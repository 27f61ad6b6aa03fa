#include "entry/tahlos.h"

#include "platform/halt.h"

namespace tahlos {

int TahlosMain(int /*argc*/, const char* const* /*argv*/) {
  try {
    return 0;
  } catch (const Halt& h) {
    return h.status;
  }
}

}  // namespace tahlos
