// Figures of the web server on loopback, in one process: the states of a
// whole seeded 20-ticket show are published one by one through a real
// WebServer to N = 100, 1000 and 5000 stream clients (GET /events), each
// after the last has arrived everywhere.
//   latency        publish to arrival at the last of the N clients: median,
//                  99th percentile; floor: the same bytes written with plain
//                  write() to N loopback sockets and read back the same way
//   bytes          what one client receives over the whole show (HTTP
//                  header, snapshot, patches), beside TAHLOS_STATE's lines
//   memory         the server's resident memory per connection (the
//                  clients read in processes of their own)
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
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The clients in reader processes of their own, as clients on other
// machines read each on their own, so the server's process holds only its
// own descriptors. A process takes commands on a pipe: "connect PORT N
// EVENTS" (N sockets, each asking for /events when EVENTS is 1), "until K"
// (answers 1 once each of its clients has K messages, 0 on timeout),
// "bytes" (its first client's) and "close".
class Readers {
 public:
  static constexpr int kProcesses = 4;
  Readers() {
    for (int p = 0; p < kProcesses; ++p) {
      int down[2], up[2];
      if (pipe(down) != 0 || pipe(up) != 0) std::exit(1);
      const int pid = fork();
      if (pid == 0) {
        close(down[1]);
        close(up[0]);
        // The earlier processes' pipes: held open here, they would never see their end.
        for (const Part& earlier : parts_) {
          std::fclose(earlier.to);
          std::fclose(earlier.from);
        }
        Serve(fdopen(down[0], "r"), fdopen(up[1], "w"));
        _exit(0);
      }
      close(down[0]);
      close(up[1]);
      parts_.push_back({pid, fdopen(down[1], "w"), fdopen(up[0], "r")});
    }
  }
  ~Readers() {
    for (const Part& p : parts_) {
      std::fclose(p.to);
      std::fclose(p.from);
      waitpid(p.pid, nullptr, 0);
    }
  }
  // Starts connecting n clients to port, spread over the processes; Await
  // says whether they all did.
  void Connect(uint16_t port, size_t n, bool events) {
    for (size_t p = 0; p < parts_.size(); ++p)
      Ask(p, "connect " + std::to_string(port) + " " + std::to_string(n / kProcesses + (p < n % kProcesses)) + " " +
                 (events ? "1" : "0"));
  }
  bool Await() {
    bool all = true;
    for (size_t p = 0; p < parts_.size(); ++p) all = Answer(p) == 1 && all;
    return all;
  }
  bool Until(size_t count) {
    for (size_t p = 0; p < parts_.size(); ++p) Ask(p, "until " + std::to_string(count));
    return Await();
  }
  uint64_t FirstBytes() {
    Ask(0, "bytes");
    return Answer(0);
  }
  void Close() {
    for (size_t p = 0; p < parts_.size(); ++p) Ask(p, "close");
    Await();
  }

 private:
  struct Part {
    int pid;
    FILE* to;
    FILE* from;
  };
  void Ask(size_t p, const std::string& command) {
    std::fprintf(parts_[p].to, "%s\n", command.c_str());
    std::fflush(parts_[p].to);
  }
  unsigned long long Answer(size_t p) {
    unsigned long long v = 0;
    return std::fscanf(parts_[p].from, "%llu", &v) == 1 ? v : 0;
  }
  static void Serve(FILE* in, FILE* out) {
    std::unique_ptr<Clients> clients;
    char word[16] = {};
    while (std::fscanf(in, "%15s", word) == 1) {
      unsigned long long a = 0, b = 0, c = 0;
      const std::string w = word;
      if (w == "connect" && std::fscanf(in, "%llu %llu %llu", &a, &b, &c) == 3) {
        std::vector<int> fds;
        const std::string get = "GET /events HTTP/1.1\r\nHost: bench\r\n\r\n";
        for (size_t i = 0; i < b; ++i) {
          fds.push_back(ConnectTo(static_cast<uint16_t>(a)));
          if (c == 1 && write(fds.back(), get.data(), get.size()) < 0) std::exit(1);
        }
        clients = std::make_unique<Clients>(std::move(fds));
        std::fprintf(out, "1\n");
      } else if (w == "until" && std::fscanf(in, "%llu", &a) == 1) {
        std::fprintf(out, "%d\n", clients != nullptr && clients->Until(a) ? 1 : 0);
      } else if (w == "bytes") {
        std::fprintf(out, "%llu\n", clients != nullptr && clients->Size() > 0
                                         ? static_cast<unsigned long long>(clients->Bytes(0)) : 0ULL);
      } else {
        clients.reset();
        std::fprintf(out, "1\n");
      }
      std::fflush(out);
    }
  }
  std::vector<Part> parts_;
};

Figures Server(size_t n, const std::vector<std::pair<uint32_t, ShowState>>& states, Pace pace, Readers& clients,
               uint64_t* bytes, double* rss_per) {
  std::string why;
  WebServer server(WebConfig{"127.0.0.1", 0, n + 16, "/nonexistent"}, why);
  if (!server.Listening()) {
    std::fprintf(stderr, "bench_web: %s\n", why.c_str());
    std::exit(1);
  }
  const long rss_before = RssKb();
  clients.Connect(server.Port(), n, true);
  clients.Await();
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
  clients.Close();
  return f;
}

// The floor: the same message bytes written with write() to n accepted
// loopback sockets, until they have arrived at the last.
Figures Floor(size_t n, const std::vector<std::string>& messages, Readers& clients) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 8192);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  clients.Connect(ntohs(a.sin_port), n, false);
  std::vector<int> ours;
  for (size_t i = 0; i < n; ++i) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) break;  // out of descriptors: no floor at this N
    ours.push_back(fd);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  clients.Await();
  std::vector<double> latencies;
  for (size_t k = 0; k < messages.size() && ours.size() == n; ++k) {
    const auto t0 = Clock::now();
    for (int fd : ours)
      if (write(fd, messages[k].data(), messages[k].size()) < 0) std::exit(1);
    if (!clients.Until(k + 1)) break;
    latencies.push_back(Ms(Clock::now() - t0));
  }
  for (int fd : ours) close(fd);
  close(listener);
  clients.Close();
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
  RaiseOpenFiles(most + 64);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // Past the limit the server turns the last connections away: that is a figure too.
  if (limit.rlim_cur < most + 64)
    std::fprintf(stderr, "bench_web: the server's process may open %lu descriptors, fewer than %zu clients need\n",
                 static_cast<unsigned long>(limit.rlim_cur), most);
  std::signal(SIGPIPE, SIG_IGN);  // a reader process that failed is reported, not fatal
  Readers clients;  // forked before the show's threads start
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
    const Figures s = Server(n, states, pace, clients, &bytes, &rss_per);
    // kind, viewers, messages sent, arrived everywhere, mean bytes, rate,
    // median ms, p99 ms, the show machine's CPU ms, the brokers' CPU ms, wall ms
    if (pace.rate > 0)
      std::printf("side-by-side: web %zu %zu %zu %.0f %d %.2f %.2f %.0f 0 %.0f\n", n, s.sent, s.arrived, s.patch_bytes,
                  pace.rate, s.median, s.p99, s.cpu_ms, s.wall_ms);
    std::fflush(stdout);
    const Figures f = Floor(n, messages, clients);
    std::printf("web: %5zu clients  latency to the last  median %6.2f ms  p99 %6.2f ms   (floor: median %6.2f, p99 %6.2f; goal at 5000: p99 < 50)\n",
                n, s.median, s.p99, f.median, f.p99);
    std::printf("web: %5zu clients  bytes per client %7.1f KB (TAHLOS_STATE: %.1f KB; goal < 100)  memory per connection %5.1f KB  server CPU %7.0f ms for the show\n",
                n, static_cast<double>(bytes) / 1000.0, static_cast<double>(lines) / 1000.0, rss_per / 1024.0, s.cpu_ms);
    std::fflush(stdout);
  }
  return 0;
}
