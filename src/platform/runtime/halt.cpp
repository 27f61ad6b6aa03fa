#include "platform/runtime/halt.h"

#include <cstdio>
#include <string>

namespace tahlos {

void Exit(int status) { throw Halt{status}; }

void RuntimeError(int number, std::string_view what, std::string_view reason) {
  std::string line = "Runtime error " + std::to_string(number) + ": " + std::string(what);
  if (!reason.empty()) line += ": " + std::string(reason);
  Warn(line);
  throw Halt{number};
}

void Fail(std::string_view line) {
  Warn(line);
  throw Halt{1};
}

// The stream's lock keeps other threads' lines out until this one is out
// whole.
void Warn(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  flockfile(stderr);
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
  funlockfile(stderr);
}

}  // namespace tahlos
