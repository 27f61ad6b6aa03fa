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
// MESSAGES (states after the first, default all of them) and RATE (states a
// second, default 0: each as soon as the last has arrived everywhere) may be
// set in the environment. With a rate, state k is due at k / RATE and its
// latency counts from then, so a server that falls behind the pace shows it
// as a growing wait; each N then also prints a "side-by-side:" line
// (bench/side-by-side.sh).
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
#include <thread>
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

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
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
  size_t Size() const { return fds_.size(); }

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
  size_t sent = 0, arrived = 0;  // states after the first; those that reached every client
  double patch_bytes = 0;        // mean bytes of one of them on the wire
  double cpu_ms = 0, wall_ms = 0;  // the server's threads while they were published
};

struct Pace {
  size_t messages;  // states after the first
  int rate;         // a second; 0: each after the last has arrived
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
  size_t Size() const { return parts_[0]->Size() + parts_[1]->Size(); }

 private:
  std::vector<std::unique_ptr<Clients>> parts_;
};

Figures Server(size_t n, const std::vector<std::pair<uint32_t, ShowState>>& states, Pace pace, uint64_t* bytes,
               double* rss_per) {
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
  // The header and "retry" end in a blank line: one message; the snapshot the next.
  server.Publish(states[0].first, states[0].second);
  if (!clients.Until(2)) std::fprintf(stderr, "bench_web: not every client got its snapshot\n");
  *rss_per = static_cast<double>(RssKb() - rss_before) * 1024.0 / static_cast<double>(n);
  const uint64_t snapshot_bytes = clients.FirstBytes();
  Figures f;
  f.sent = std::min(pace.messages, states.size() - 1);
  std::vector<double> latencies;
  const double cpu_before = ServerCpuMs();
  const auto start = Clock::now();
  for (size_t k = 1; k <= f.sent; ++k) {
    const auto due = start + std::chrono::microseconds(pace.rate > 0 ? (k - 1) * 1000000 / pace.rate : 0);
    std::this_thread::sleep_until(due);
    const auto t0 = pace.rate > 0 ? due : Clock::now();
    server.Publish(states[k].first, states[k].second);
    if (!clients.Until(k + 2)) {
      std::fprintf(stderr, "bench_web: message %zu did not reach every client within 5 s\n", k);
      break;
    }
    latencies.push_back(Ms(Clock::now() - t0));
  }
  f.wall_ms = Ms(Clock::now() - start);
  f.cpu_ms = ServerCpuMs() - cpu_before;
  f.arrived = latencies.size();
  *bytes = clients.FirstBytes();
  if (f.arrived > 0) f.patch_bytes = static_cast<double>(*bytes - snapshot_bytes) / static_cast<double>(f.arrived);
  f.median = Percentile(latencies, 0.5);
  f.p99 = Percentile(latencies, 0.99);
  return f;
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
  Figures f;
  f.median = Percentile(latencies, 0.5);
  f.p99 = Percentile(latencies, 0.99);
  return f;
}

void RaiseOpenFiles(rlim_t want) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < want) limit.rlim_max = want;  // root may raise the hard limit
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100, 1000, 5000};
  const size_t most = *std::max_element(sizes.begin(), sizes.end());
  RaiseOpenFiles(2 * most + 64);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 2 * most + 64) {
    std::fprintf(stderr, "bench_web: %lu descriptors are too few\n", static_cast<unsigned long>(limit.rlim_cur));
    return 1;
  }
  const auto states = ShowStates();
  const Pace pace{static_cast<size_t>(std::max(1, EnvInt("MESSAGES", static_cast<int>(states.size()) - 1))),
                  std::max(0, EnvInt("RATE", 0))};
  uint64_t lines = 0;
  for (size_t i = 0; i < states.size(); ++i) lines += StateJson(i + 1, states[i].first, states[i].second).size() + 1;
  // The floor's messages: a patch's size each, as the server sends them.
  std::vector<std::string> messages;
  for (size_t i = 0; i <= std::min(pace.messages, states.size() - 1); ++i) messages.emplace_back(200, 'x');
  for (auto& m : messages) m.replace(m.size() - 2, 2, "\n\n");
  std::printf("web: %zu states of a 20-ticket show (seed 42)\n", states.size());
  for (const size_t n : sizes) {
    uint64_t bytes = 0;
    double rss_per = 0;
    const Figures s = Server(n, states, pace, &bytes, &rss_per);
    const Figures f = Floor(n, messages);
    std::printf("web: %5zu clients  latency to the last  median %6.2f ms  p99 %6.2f ms   (floor: median %6.2f, p99 %6.2f; goal at 5000: p99 < 50)\n",
                n, s.median, s.p99, f.median, f.p99);
    std::printf("web: %5zu clients  bytes per client %7.1f KB (TAHLOS_STATE: %.1f KB; goal < 100)  memory per connection %5.1f KB  server CPU %7.0f ms for the show\n",
                n, static_cast<double>(bytes) / 1000.0, static_cast<double>(lines) / 1000.0, rss_per / 1024.0, s.cpu_ms);
    // kind, viewers, messages sent, arrived everywhere, mean bytes, rate,
    // median ms, p99 ms, the show machine's CPU ms, the brokers' CPU ms, wall ms
    if (pace.rate > 0)
      std::printf("side-by-side: web %zu %zu %zu %.0f %d %.2f %.2f %.0f 0 %.0f\n", n, s.sent, s.arrived, s.patch_bytes,
                  pace.rate, s.median, s.p99, s.cpu_ms, s.wall_ms);
    std::fflush(stdout);
  }
  return 0;
}
