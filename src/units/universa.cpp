#include "units/universa.h"

#include "platform/host/crt.h"

namespace tahlos {

void ReadChar(char& ch) {
  ch = ReadKey();
  if (ch == 0) {
    ch = ReadKey();  // an extended key: its scan code
  } else if (ch >= 'a' && ch <= 'z') {
    ch = static_cast<char>(ch - 'a' + 'A');
  }
}

}  // namespace tahlos
