// Stream clients for the benchmarks: N connections to a web server on
// 127.0.0.1 that each ask for /events, read by one thread of their own
// (epoll) until they go out of scope.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace tahlos::bench {

class StreamClients {
 public:
  // Connects n clients, trying for up to a few seconds while the server starts.
  StreamClients(uint16_t port, size_t n);
  ~StreamClients();
  StreamClients(const StreamClients&) = delete;
  StreamClients& operator=(const StreamClients&) = delete;

  size_t Connected() const { return fds_.size(); }
  uint64_t Bytes() const { return bytes_; }

 private:
  void Drain();
  std::vector<int> fds_;
  int ep_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> bytes_{0};
  std::thread thread_;
};

}  // namespace tahlos::bench
