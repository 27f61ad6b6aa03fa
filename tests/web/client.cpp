/*
 * Starts a private copy of the program with its web server on loopback, and talks to it over
 * blocking sockets. WebShow picks a folder and a port, hands both to the program through its
 * environment, and returns once the port accepts a connection or the tries run out. Get builds a
 * request for Exchange, which connects, sends, reads until the peer closes or falls quiet, and
 * splits the answer into status, headers and body. The descriptor from Connect belongs to the
 * caller, who must close it.
 */
#include "web/client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "support/subprocess.h"

namespace tahlos::test {

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::string Lower(std::string s) {
  // The character is taken as unsigned because tolower is undefined for negative values other than
  // EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A copy of the program in a folder of its own, with the pages folder
// beside it when one is given: where the program looks for its pages.
std::string Program(const std::string& dir, const std::string& pages) {
  std::filesystem::create_directories(dir + "/bin");
  if (!pages.empty()) std::filesystem::copy(pages, dir + "/bin/web", std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(TahlosBinary(), dir + "/bin/tahlos");
  return dir + "/bin/tahlos";
}

}  // namespace

uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
  // Closing the socket leaves the number unreserved but ready for the program to bind.
  sockaddr_in a = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

WebShow::WebShow(WebShowOptions o) : dir_(MakeTempDir()), port_(FreePort()) {
  const std::string program = Program(dir_, o.pages);
  RunOptions run;
  run.args = {std::to_string(o.tickets), dir_ + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"},
             {"TAHLOS_OPERATOR", "auto"},
             {"TAHLOS_SEED", std::to_string(o.seed)},
             {"TAHLOS_JOURNAL", "off"},
             {"TAHLOS_CLOCK_RATE", o.rate ? std::optional(std::to_string(*o.rate)) : std::nullopt},
             {"TAHLOS_TIMEOUT_MS", std::to_string(o.timeout_ms)},
             {"TAHLOS_CUELOG", dir_ + "/cues.txt"},
             {"TAHLOS_STATE", dir_ + "/state.jsonl"},
             {"TAHLOS_SHOTS", dir_},
             {"TAHLOS_WEB", "127.0.0.1:" + std::to_string(port_)}};
  run.env.insert(run.env.end(), o.env.begin(), o.env.end());
  pid_ = StartProgram(program, run);
  // Listening before the show starts: bounded wait for the port.
  for (int i = 0; i < 500; ++i) {
    // A successful connection is the proof that the server listens. After 500 tries, at least 5 s
    // of sleeping, the constructor returns anyway and the test's own connections fail.
    const int fd = Connect(port_);
    if (fd >= 0) {
      close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

WebShow::~WebShow() {
  // Wait sets pid_ to -1, so a program already waited for is not signalled; kill with -1 would
  // reach every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitProgram(pid_);
  }
}

int WebShow::Wait() {
  const int status = WaitProgram(pid_);
  pid_ = -1;
  return status;
}

int Connect(uint16_t port, int receive_buffer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // The buffer is set before connect because TCP settles its window scaling in the handshake.
  if (receive_buffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  const sockaddr_in a = Loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process. A send may take only part of the bytes, hence the loop.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string ReadUntilClosed(int fd, std::chrono::milliseconds quiet, bool* closed) {
  std::string got;
  char buffer[16384];
  if (closed) *closed = false;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The quiet time starts again after each piece received, so it bounds a silence and not the
    // whole read. Running out leaves closed false.
    if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return got;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed.
    if (n <= 0) {
      if (closed) *closed = true;
      return got;
    }
    got.append(buffer, static_cast<size_t>(n));
  }
}

std::optional<std::string> Response::Header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (n == Lower(name)) return v;
  return std::nullopt;
}

// The status stays 0 when there is no connection or no complete HTTP/1.1 head, which is how tests
// recognise a connection closed unanswered.
Response Exchange(uint16_t port, std::string_view request) {
  Response r;
  const int fd = Connect(port);
  if (fd < 0) return r;
  // A failed send does not stop the read, so an answer given before the whole request went out can
  // still be collected.
  SendAll(fd, request);
  const std::string got = ReadUntilClosed(fd, std::chrono::milliseconds(2000), &r.closed);
  close(fd);
  const size_t end = got.find("\r\n\r\n");
  if (got.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return r;
  // "HTTP/1.1 " is nine characters long, so the three status digits start at offset 9.
  r.status = std::stoi(got.substr(9, 3));
  size_t at = got.find("\r\n") + 2;
  while (at < end) {
    const size_t eol = got.find("\r\n", at);
    const std::string line = got.substr(at, eol - at);
    const size_t colon = line.find(':');
    r.headers.emplace_back(Lower(line.substr(0, colon)), line.substr(line.find_first_not_of(' ', colon + 1)));
    at = eol + 2;
  }
  // The body is everything after the first blank line, not cut to any Content-Length, so stray
  // bytes or a second answer would show up in it.
  r.body = got.substr(end + 4);
  return r;
}

Response Get(uint16_t port, const std::string& target, const std::string& method) {
  // Asking for the connection to be closed lets Exchange finish at the close instead of sitting
  // out its 2 s of quiet.
  return Exchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

}  // namespace tahlos::test
