/*
 * Opens the connections and sends their requests in the caller's thread, then leaves all reading
 * to one background thread, which adds what arrives to a shared byte count until the destructor
 * stops it. Failed attempts are retried until ten seconds have passed, so fewer than n clients may
 * result.
 */
#include "stream_clients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/loopback.h"

namespace tahlos::bench {

namespace {


int ConnectOnce(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = test::Loopback(port);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace


StreamClients::StreamClients(uint16_t port, size_t n) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  ep_ = epoll_create1(0);
  const std::string get = "GET /events HTTP/1.1\r\nHost: bench\r\n\r\n";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fds_.size() < n && std::chrono::steady_clock::now() < until) {
    const int fd = ConnectOnce(port);
    if (fd < 0) {
      usleep(20'000);
      continue;
    }
    if (write(fd, get.data(), get.size()) != static_cast<ssize_t>(get.size())) {
      close(fd);
      continue;
    }
    // Only after the blocking write: Drain reads until nothing is left, and a blocking socket
    // would stall it there.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    epoll_event e{EPOLLIN, {.fd = fd}};
    epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &e);
    fds_.push_back(fd);
  }
  // Started last, as fds_ must not change any more: Connected() reads it without a lock.
  thread_ = std::thread([this] { Drain(); });
}

StreamClients::~StreamClients() {
  // Drain notices within about 100 ms, its epoll_wait timeout; joining first keeps it off closed
  // descriptors.
  stop_ = true;
  thread_.join();
  for (int fd : fds_) close(fd);
  close(ep_);
}

void StreamClients::Drain() {
  char buffer[65536];
  while (!stop_) {
    epoll_event events[256];
    const int n = epoll_wait(ep_, events, 256, 100);
    for (int k = 0; k < n; ++k) {
      for (;;) {
        const ssize_t got = read(events[k].data.fd, buffer, sizeof buffer);
        if (got <= 0) {
          // A closed stream stays readable, so epoll would report it endlessly; the destructor
          // still closes the descriptor.
          if (got == 0) epoll_ctl(ep_, EPOLL_CTL_DEL, events[k].data.fd, nullptr);
          break;
        }
        bytes_ += static_cast<uint64_t>(got);
      }
    }
  }
}

}  // namespace tahlos::bench
