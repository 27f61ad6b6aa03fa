// Helpers of the web tests: the program started with its web server on
// 127.0.0.1 and a free port, and plain sockets to talk to it byte by byte.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tahlos::test {

// A port that was free a moment ago on 127.0.0.1.
uint16_t FreePort();

struct WebShowOptions {
  int tickets = 2;
  uint64_t seed = 5;
  std::optional<int> rate = 20;      // TAHLOS_CLOCK_RATE
  uint32_t timeout_ms = 3600000;     // TAHLOS_TIMEOUT_MS
  std::string pages;                 // a pages folder put beside a copy of the program; empty: none there
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

// The program running a seeded headless show with TAHLOS_WEB, in a folder of
// its own (dir() holds its cue log, state lines and pictures); stopped
// (SIGTERM) when it goes out of scope unless it has ended; its exit picture
// goes to dir()/exit.png.
class WebShow {
 public:
  explicit WebShow(WebShowOptions options);
  ~WebShow();
  WebShow(const WebShow&) = delete;
  WebShow& operator=(const WebShow&) = delete;

  uint16_t port() const { return port_; }
  const std::string& dir() const { return dir_; }
  // Waits for the show's end: its exit status.
  int Wait();

 private:
  std::string dir_;
  uint16_t port_;
  int pid_ = -1;
};

// A connected socket to 127.0.0.1:port, or -1.
int Connect(uint16_t port, int receive_buffer = 0);
bool SendAll(int fd, std::string_view bytes);
// What arrives until the peer closes or nothing comes for quiet.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds quiet, bool* closed = nullptr);

struct Response {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  bool closed = false;  // the server closed the connection after it
  std::optional<std::string> Header(const std::string& name) const;
};
// Sends the raw request on a new connection and reads the answer to the end.
Response Exchange(uint16_t port, std::string_view request);
Response Get(uint16_t port, const std::string& target, const std::string& method = "GET");

}  // namespace tahlos::test
