// The state stream (TAHLOS_STATE): one JSON object a line for every change
// of the show's state, with the clock time of the change (the fields are in
// the README). The file may be a FIFO: it is opened without waiting for a
// reader (lines before one comes are not kept; each line is the whole state),
// and a reader that goes away ends the stream with one line on stderr, never
// the show.
#pragma once

#include <cstdint>
#include <string>

#include "state/show_state.h"

namespace tahlos {

// The state as one line of JSON (no newline).
std::string StateJson(uint32_t ms, const ShowState& state);

class StateStream {
 public:
  // A regular file that cannot be created stops the program (status 1).
  explicit StateStream(std::string path);
  ~StateStream();
  StateStream(const StateStream&) = delete;
  StateStream& operator=(const StateStream&) = delete;

  void Write(uint32_t ms, const ShowState& state);

 private:
  bool Opened();
  void End(const std::string& why);

  std::string path_;
  int fd_ = -1;
  bool fifo_ = false;
  bool ended_ = false;
};

}  // namespace tahlos
