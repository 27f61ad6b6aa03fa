// A headless show in the test process: installs a fresh headless host with a
// virtual clock, resets the kernel and the game state, and puts the previous
// host back when it goes out of scope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/host/host.h"

namespace tahlos {

struct ShowOptions {
  uint64_t seed = 1;            // time of day at start (TAHLOS_SEED)
  std::string script = {};      // input script text ("at 100 click left\non POZOR.WAV +50 key 3\n")
  bool auto_operator = false;   // TAHLOS_OPERATOR=auto
  uint32_t timeout_ms = 3600000;
  uint64_t clock_start_ms = 0;  // the virtual clock's reading at start
  bool graphics = true;         // start graphics mode at once
};

class HeadlessShow {
 public:
  // A bad script line fails the test's setup with Halt{1}, as the program would.
  explicit HeadlessShow(ShowOptions options = {});
  ~HeadlessShow();
  HeadlessShow(const HeadlessShow&) = delete;
  HeadlessShow& operator=(const HeadlessShow&) = delete;

  HeadlessHost& host();
  uint32_t now();                                                     // the virtual clock, ms
  std::vector<std::string> cues() const;                              // cue paths in order
  std::vector<std::pair<uint32_t, std::string>> cue_records() const;  // (ms, path)

 private:
  HeadlessHost* host_ = nullptr;
  std::unique_ptr<Host> previous_;
};

}  // namespace tahlos
