#include "platform/runtime/halt.h"

#include <cstdio>
#include <string>

namespace tahlos {

void Exit(int status) { throw Halt{status}; }

void RuntimeError(int number, std::string_view what, std::string_view reason) {
  std::string line = "Runtime error " + std::to_string(number) + ": " + std::string(what);
  if (!reason.empty()) line += ": " + std::string(reason);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  throw Halt{number};
}

void Fail(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  throw Halt{1};
}

}  // namespace tahlos
