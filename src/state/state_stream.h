// The state stream (TAHLOS_STATE): one JSON object a line for every change
// of the show's state, numbered, with the clock time of the change (the
// fields are in the README). The lines are written from a thread of their
// own (line_writer.h), so a reader that is slow or gone never makes the show
// wait. The file may be a FIFO: a reader that opens it gets the current
// state at once, and when it goes the next one is taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "state/show_state.h"

namespace tahlos {

// The state as one line of JSON (no newline), the seq-th line of the stream.
std::string StateJson(uint64_t seq, uint32_t ms, const ShowState& state);

class LineWriter;

class StateStream {
 public:
  // A regular file that cannot be created stops the program (status 1).
  explicit StateStream(std::string path);
  ~StateStream();
  StateStream(const StateStream&) = delete;
  StateStream& operator=(const StateStream&) = delete;

  void Write(uint32_t ms, const ShowState& state);

 private:
  std::unique_ptr<LineWriter> writer_;
  uint64_t lines_ = 0;
};

}  // namespace tahlos
