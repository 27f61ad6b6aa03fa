// Figures of the web server on loopback, in one process: the states of a
// whole seeded 20-ticket show are published one by one through a real
// WebServer to N = 100, 1000 and 5000 stream clients (GET /events), each
// after the last has arrived everywhere.
//   latency        publish to arrival at the last of the N clients: median,
//                  99th percentile; floor: the same bytes written with plain
//                  write() to N loopback sockets and read back the same way
//   bytes          what one client receives over the whole show (HTTP
//                  header, snapshot, patches), beside TAHLOS_STATE's lines
//   memory         resident memory per connection (server and this
//                  process's client side together: an upper bound)
//   CPU            of the server's threads over the whole show
// Usage: bench_web [CLIENTS...]   (default 100 1000 5000). Prints figures only.
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/state_stream.h"
#include "support/whole_show.h"
#include "web/web_server.h"

namespace {

using namespace tahlos;
using Clock = std::chrono::steady_clock;
constexpr auto kMessageWait = std::chrono::seconds(5);  // longest wait for one message to arrive everywhere

std::vector<std::pair<uint32_t, ShowState>> ShowStates() {
  char dir[] = "/tmp/bench-web-XXXXXX";
  if (mkdtemp(dir) == nullptr) std::exit(1);
  test::WholeShow show = test::PlayWholeShow(20, 42, dir);
  std::remove((std::string(dir) + "/tickets.bin").c_str());
  rmdir(dir);
  if (show.status != 0 || show.states.empty()) {
    std::fprintf(stderr, "bench_web: the show ended with status %d\n", show.status);
    std::exit(1);
  }
  return std::move(show.states);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

long RssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// CPU time of this process's threads named "tahlos-web" (the server's loops), ms.
double ServerCpuMs() {
  double ticks = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "tahlos-web") continue;
    std::ifstream stat(task.path() / "stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    ticks += static_cast<double>(utime + stime);
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ConnectTo(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  return fd;
}

// N client sockets read through one epoll: each counts the messages ending
// in a blank line that it has received, and its bytes.
class Clients {
 public:
  explicit Clients(std::vector<int> fds) : fds_(std::move(fds)), done_(fds_.size(), 0), bytes_(fds_.size(), 0),
                                            tail_(fds_.size()) {
    ep_ = epoll_create1(0);
    for (size_t i = 0; i < fds_.size(); ++i) {
      fcntl(fds_[i], F_SETFL, O_NONBLOCK);
      epoll_event e{EPOLLIN, {.u64 = i}};
      epoll_ctl(ep_, EPOLL_CTL_ADD, fds_[i], &e);
    }
  }
  ~Clients() {
    for (int fd : fds_) close(fd);
    close(ep_);
  }
  // Reads until every client has at least count messages; false on timeout.
  bool Until(size_t count) {
    const auto until = Clock::now() + kMessageWait;
    size_t behind = 0;
    while (Clock::now() < until) {
      behind = static_cast<size_t>(std::count_if(done_.begin(), done_.end(), [&](size_t d) { return d < count; }));
      if (behind == 0) return true;
      epoll_event events[256];
      const int n = epoll_wait(ep_, events, 256, 100);
      for (int k = 0; k < n; ++k) Read(events[k].data.u64);
    }
    return false;
  }
  uint64_t Bytes(size_t i) const { return bytes_[i]; }

 private:
  void Read(size_t i) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fds_[i], buffer, sizeof buffer);
      if (n <= 0) return;
      bytes_[i] += static_cast<uint64_t>(n);
      std::string& t = tail_[i];
      t.append(buffer, static_cast<size_t>(n));
      size_t at = 0;
      for (size_t end; (end = t.find("\n\n", at)) != std::string::npos; at = end + 2) ++done_[i];
      t.erase(0, at);
    }
  }
  std::vector<int> fds_;
  int ep_;
  std::vector<size_t> done_;
  std::vector<uint64_t> bytes_;
  std::vector<std::string> tail_;
};

struct Figures {
  double median = 0, p99 = 0;
};

// The clients split among reader threads, as clients on other machines read
// each on their own; Until waits for all of them.
class Readers {
 public:
  explicit Readers(std::vector<int> fds) {
    const size_t half = fds.size() / 2;
    parts_.push_back(std::make_unique<Clients>(std::vector<int>(fds.begin(), fds.begin() + half)));
    parts_.push_back(std::make_unique<Clients>(std::vector<int>(fds.begin() + half, fds.end())));
  }
  bool Until(size_t count) {
    auto other = std::async(std::launch::async, [&] { return parts_[1]->Until(count); });
    const bool first = parts_[0]->Until(count);
    return other.get() && first;
  }
  uint64_t FirstBytes() const { return parts_[0]->Bytes(0); }

 private:
  std::vector<std::unique_ptr<Clients>> parts_;
};

Figures Server(size_t n, const std::vector<std::pair<uint32_t, ShowState>>& states, uint64_t* bytes, double* rss_per,
               double* cpu_ms) {
  std::string why;
  WebServer server(WebConfig{"127.0.0.1", 0, n + 16, "/nonexistent"}, why);
  if (!server.Listening()) {
    std::fprintf(stderr, "bench_web: %s\n", why.c_str());
    std::exit(1);
  }
  const long rss_before = RssKb();
  std::vector<int> fds;
  for (size_t i = 0; i < n; ++i) {
    fds.push_back(ConnectTo(server.Port()));
    const std::string get = "GET /events HTTP/1.1\r\nHost: bench\r\n\r\n";
    if (write(fds.back(), get.data(), get.size()) < 0) std::exit(1);
  }
  Readers clients(std::move(fds));
  const double cpu_before = ServerCpuMs();
  // The header and "retry" end in a blank line: one message; the snapshot the next.
  server.Publish(states[0].first, states[0].second);
  if (!clients.Until(2)) std::fprintf(stderr, "bench_web: not every client got its snapshot\n");
  *rss_per = static_cast<double>(RssKb() - rss_before) * 1024.0 / static_cast<double>(n);
  std::vector<double> latencies;
  for (size_t k = 1; k < states.size(); ++k) {
    const auto t0 = Clock::now();
    server.Publish(states[k].first, states[k].second);
    if (!clients.Until(k + 2)) {
      std::fprintf(stderr, "bench_web: message %zu did not reach every client within 5 s\n", k);
      break;
    }
    latencies.push_back(Ms(Clock::now() - t0));
  }
  *cpu_ms = ServerCpuMs() - cpu_before;
  *bytes = clients.FirstBytes();
  return {Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
}

// The floor: the same message bytes written with write() to n accepted
// loopback sockets, until they have arrived at the last.
Figures Floor(size_t n, const std::vector<std::string>& messages) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 8192);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> ours, theirs;
  for (size_t i = 0; i < n; ++i) {
    theirs.push_back(ConnectTo(ntohs(a.sin_port)));
    ours.push_back(accept(listener, nullptr, nullptr));
    const int one = 1;
    setsockopt(ours.back(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  Readers clients(std::move(theirs));
  std::vector<double> latencies;
  for (size_t k = 0; k < messages.size(); ++k) {
    const auto t0 = Clock::now();
    for (int fd : ours)
      if (write(fd, messages[k].data(), messages[k].size()) < 0) std::exit(1);
    if (!clients.Until(k + 1)) break;
    latencies.push_back(Ms(Clock::now() - t0));
  }
  for (int fd : ours) close(fd);
  close(listener);
  return {Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100, 1000, 5000};
  if (limit.rlim_cur < 2 * sizes.back() + 64) {
    std::fprintf(stderr, "bench_web: %lu descriptors are too few\n", static_cast<unsigned long>(limit.rlim_cur));
    return 1;
  }
  const auto states = ShowStates();
  uint64_t lines = 0;
  for (size_t i = 0; i < states.size(); ++i) lines += StateJson(i + 1, states[i].first, states[i].second).size() + 1;
  // The floor's messages: a patch's size each, as the server sends them.
  std::vector<std::string> messages;
  for (size_t i = 0; i < states.size(); ++i) messages.emplace_back(200, 'x');
  for (auto& m : messages) m.replace(m.size() - 2, 2, "\n\n");
  std::printf("web: %zu states of a 20-ticket show (seed 42)\n", states.size());
  for (const size_t n : sizes) {
    uint64_t bytes = 0;
    double rss_per = 0, cpu = 0;
    const Figures s = Server(n, states, &bytes, &rss_per, &cpu);
    const Figures f = Floor(n, messages);
    std::printf("web: %5zu clients  latency to the last  median %6.2f ms  p99 %6.2f ms   (floor: median %6.2f, p99 %6.2f; goal at 5000: p99 < 50)\n",
                n, s.median, s.p99, f.median, f.p99);
    std::printf("web: %5zu clients  bytes per client %7.1f KB (TAHLOS_STATE: %.1f KB; goal < 100)  memory per connection %5.1f KB  server CPU %7.0f ms for the show\n",
                n, static_cast<double>(bytes) / 1000.0, static_cast<double>(lines) / 1000.0, rss_per / 1024.0, cpu);
  }
  return 0;
}
