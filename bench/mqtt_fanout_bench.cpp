// Fan-out of the show's changes through a bridged pair of real brokers
// (studio -> edge, the shipped configurations) to N simulated viewers on
// loopback: MQTT clients (libmosquitto), many per process on one epoll loop,
// spread over as many processes as the machine has cores. For each N: the
// time from a publish on the studio to its receipt by the last of the N
// viewers (median and 99th percentile over the messages), messages lost or
// out of order, deliveries per second, and the edge broker's memory per
// connection (each N on a fresh pair of brokers). The floor, measured in
// the same run, is one viewer; burst/s is N over the median time.
//   bench_mqtt_fanout [N ...]      (default 1000 10000 20000)
// MESSAGES (default 100), RATE (messages per second, default 13: the busiest
// second of a seeded show), PAYLOAD (bytes a message, default 256) and EDGES
// (edge brokers the studio bridges to, the viewers spread over them; default
// 1) may be set in the environment. Every loop is bounded in count and in
// time. Each N also prints a "side-by-side:" line (bench/side-by-side.sh)
// with the publisher's CPU (the show machine's share) and all brokers' CPU.
#include <mosquitto.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/broker.h"
#include "mqtt/clients.h"

namespace {

using tahlos::test::Broker;

constexpr char kTopic[] = "tahlos/bench";
constexpr int kConnectingAtOnce = 32;      // per process, so the broker's backlog holds
constexpr int kReadySeconds = 180;         // for all viewers to connect and subscribe
constexpr int kAfterLastSeconds = 20;      // for the last message to reach everyone

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// ---- a process of viewers

struct Viewer {
  mosquitto* client = nullptr;
  int fd = -1;
  bool wants_out = true;
  bool subscribed = false;
  bool failed = false;
  int error = 0;  // errno of the failure, for the report
  int64_t last_seq = -1;
};

struct Tally {
  std::vector<uint32_t> count;    // receipts of each message
  std::vector<int64_t> last_ns;   // the last receipt of each message
  uint64_t out_of_order = 0;
  int subscribed = 0;
  size_t received = 0;
};

struct ViewerProcess {
  Tally tally;
  std::vector<Viewer> viewers;
};

ViewerProcess* g_process = nullptr;

void OnConnect(mosquitto* m, void*, int rc) {
  if (rc == 0) mosquitto_subscribe(m, nullptr, kTopic, 0);
}

void OnSubscribe(mosquitto*, void* obj, int, int, const int*) {
  auto* v = static_cast<Viewer*>(obj);
  if (!v->subscribed) ++g_process->tally.subscribed;
  v->subscribed = true;
}

void OnMessage(mosquitto*, void* obj, const mosquitto_message* msg) {
  const int64_t now = NowNs();
  auto* v = static_cast<Viewer*>(obj);
  long long seq = -1, sent = 0;
  std::sscanf(static_cast<const char*>(msg->payload), "%lld %lld", &seq, &sent);
  Tally& t = g_process->tally;
  if (seq < 0 || static_cast<size_t>(seq) >= t.count.size()) return;
  if (seq <= v->last_seq) ++t.out_of_order;
  v->last_seq = seq;
  ++t.count[seq];
  ++t.received;
  t.last_ns[seq] = std::max(t.last_ns[seq], now);
}

void Watch(int ep, Viewer& v, int op) {
  epoll_event e{};
  e.events = v.wants_out ? uint32_t{EPOLLIN | EPOLLOUT} : uint32_t{EPOLLIN};
  e.data.ptr = &v;
  epoll_ctl(ep, op, v.fd, &e);
}

bool StartViewer(int ep, Viewer& v, uint16_t port, int index) {
  // Ids of our own: two viewers with one id would throw each other out.
  const std::string id = "viewer-" + std::to_string(getpid()) + "-" + std::to_string(index);
  v.client = mosquitto_new(id.c_str(), true, &v);
  mosquitto_connect_callback_set(v.client, OnConnect);
  mosquitto_subscribe_callback_set(v.client, OnSubscribe);
  mosquitto_message_callback_set(v.client, OnMessage);
  if (mosquitto_connect_async(v.client, "127.0.0.1", port, 120) != MOSQ_ERR_SUCCESS) {
    v.failed = true;
    v.error = errno;
    return false;
  }
  v.fd = mosquitto_socket(v.client);
  if (v.fd < 0) return false;
  Watch(ep, v, EPOLL_CTL_ADD);
  return true;
}

void Serve(int ep, Viewer& v, uint32_t events) {
  if (v.failed) return;
  int rc = MOSQ_ERR_SUCCESS;
  if (events & (EPOLLIN | EPOLLERR | EPOLLHUP)) rc = mosquitto_loop_read(v.client, 1);
  if (rc == MOSQ_ERR_SUCCESS && (events & EPOLLOUT)) rc = mosquitto_loop_write(v.client, 1);
  if (rc != MOSQ_ERR_SUCCESS) {
    v.failed = true;
    v.error = rc == MOSQ_ERR_ERRNO ? errno : 0;
    epoll_ctl(ep, EPOLL_CTL_DEL, v.fd, nullptr);
    return;
  }
  const bool out = mosquitto_want_write(v.client);
  if (out != v.wants_out) {
    v.wants_out = out;
    Watch(ep, v, EPOLL_CTL_MOD);
  }
}

// Runs n viewers until each has every message or time is up; says "ready"
// on the pipe once all are subscribed, then writes its tally there.
void RunViewers(uint16_t port, int n, int messages, int out_fd, int go_fd) {
  ViewerProcess process;
  g_process = &process;
  process.tally.count.assign(messages, 0);
  process.tally.last_ns.assign(messages, 0);
  process.viewers.resize(n);
  const int ep = epoll_create1(0);
  int started = 0, failed = 0;
  std::vector<epoll_event> events(1024);
  const auto pump = [&](int timeout_ms) {
    const int k = epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout_ms);
    for (int i = 0; i < k; ++i) Serve(ep, *static_cast<Viewer*>(events[i].data.ptr), events[i].events);
  };
  const int64_t ready_by = NowNs() + int64_t{kReadySeconds} * 1000000000;
  while (process.tally.subscribed + failed < n && NowNs() < ready_by) {
    while (started < n && started - process.tally.subscribed - failed < kConnectingAtOnce) {
      if (!StartViewer(ep, process.viewers[started], port, started)) ++failed;
      ++started;
    }
    pump(10);
  }
  if (process.tally.subscribed < n) {
    int error = 0;
    for (const Viewer& v : process.viewers) error = v.failed && v.error != 0 ? v.error : error;
    std::fprintf(stderr, "bench: %d of %d viewers of a process did not subscribe (%s)\n", n - process.tally.subscribed,
                 n, error != 0 ? std::strerror(error) : "no answer or a closed connection");
  }
  dprintf(out_fd, "ready %d\n", process.tally.subscribed);
  // The publisher's last message is due at the time the parent writes here.
  long long last_due = 0;
  char line[64] = {};
  if (read(go_fd, line, sizeof line - 1) > 0) last_due = std::atoll(line);
  const int64_t until = last_due + int64_t{kAfterLastSeconds} * 1000000000;
  const size_t all = static_cast<size_t>(process.tally.subscribed) * messages;
  int64_t next_misc = NowNs();
  while (process.tally.received < all && NowNs() < until) {
    pump(5);
    if (NowNs() > next_misc) {
      for (Viewer& v : process.viewers)
        if (v.client != nullptr && !v.failed) mosquitto_loop_misc(v.client);
      next_misc = NowNs() + 1000000000;
    }
  }
  std::string report;
  for (int s = 0; s < messages; ++s)
    report += std::to_string(process.tally.count[s]) + " " + std::to_string(process.tally.last_ns[s]) + "\n";
  report += "order " + std::to_string(process.tally.out_of_order) + "\n";
  for (size_t off = 0; off < report.size();) {
    const ssize_t w = write(out_fd, report.data() + off, report.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  for (Viewer& v : process.viewers)
    if (v.client != nullptr) mosquitto_destroy(v.client);
}

// ---- the parent

struct Worker {
  int pid;
  FILE* from;   // its ready line and tally
  int go_fd;    // where it learns when the last message is due
  int viewers;  // subscribed
};

// Viewers of process w go to edge w modulo the edges.
std::vector<Worker> StartWorkers(int n, int messages, const std::vector<uint16_t>& ports) {
  const int processes = std::max(1, std::min<int>(n, static_cast<int>(std::thread::hardware_concurrency())));
  std::vector<Worker> workers;
  for (int w = 0; w < processes; ++w) {
    const int share = n / processes + (w < n % processes ? 1 : 0);
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) std::exit(2);
    const int pid = fork();
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      RunViewers(ports[w % ports.size()], share, messages, up[1], down[0]);
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    workers.push_back({pid, fdopen(up[0], "r"), down[1], 0});
  }
  return workers;
}

struct Figures {
  double median_ms = 0, p99_ms = 0, max_ms = 0;
  uint64_t lost = 0, out_of_order = 0;
  double deliveries_per_s = 0;
  double edge_kb_per_viewer = 0;
  double edge_cpu = 0;  // the busiest edge's CPU time over the publishing's wall time
  double publisher_cpu_ms = 0, brokers_cpu_ms = 0, publish_wall_ms = 0;
  int everywhere = 0;  // messages that reached all N viewers
  int viewers = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int64_t ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Publishes the messages on the studio as the show's user would, paced.
std::vector<int64_t> Publish(uint16_t studio_port, int messages, int rate, size_t bytes) {
  mosquitto* pub = mosquitto_new(nullptr, true, nullptr);
  mosquitto_username_pw_set(pub, tahlos::test::kShowUser, tahlos::test::kShowPassword);
  if (mosquitto_connect(pub, "127.0.0.1", studio_port, 60) != MOSQ_ERR_SUCCESS) std::exit(2);
  mosquitto_loop_start(pub);
  std::vector<int64_t> sent(messages);
  const int64_t step = 1000000000LL / std::max(1, rate);
  const int64_t start = NowNs();
  for (int s = 0; s < messages; ++s) {
    const int64_t due = start + s * step;
    // Asleep until due, so the publisher's CPU is its own work alone.
    if (due > NowNs()) std::this_thread::sleep_for(std::chrono::nanoseconds(due - NowNs()));
    std::string payload(std::max<size_t>(bytes, 48), ' ');
    sent[s] = NowNs();
    const int len = std::snprintf(payload.data(), payload.size(), "%d %lld ", s, static_cast<long long>(sent[s]));
    payload[len] = ' ';
    mosquitto_publish(pub, nullptr, kTopic, static_cast<int>(payload.size()), payload.data(), 1, false);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  mosquitto_disconnect(pub);
  mosquitto_loop_stop(pub, false);
  mosquitto_destroy(pub);
  return sent;
}

size_t ResidentKb(const std::vector<std::unique_ptr<Broker>>& brokers) {
  size_t kb = 0;
  for (const auto& b : brokers) kb += b->ResidentKb();
  return kb;
}

std::vector<double> CpuSeconds(const std::vector<std::unique_ptr<Broker>>& brokers) {
  std::vector<double> s;
  for (const auto& b : brokers) s.push_back(b->CpuSeconds());
  return s;
}

Figures Measure(int n, Broker& studio, const std::vector<std::unique_ptr<Broker>>& edges, int messages, int rate,
                size_t bytes) {
  const size_t rss_before = ResidentKb(edges);
  std::vector<uint16_t> ports;
  for (const auto& e : edges) ports.push_back(e->port());
  std::vector<Worker> workers = StartWorkers(n, messages, ports);
  Figures f;
  for (Worker& w : workers) {
    char word[16] = {};
    if (std::fscanf(w.from, "%15s %d", word, &w.viewers) != 2) w.viewers = 0;
    f.viewers += w.viewers;
  }
  const size_t rss_connected = ResidentKb(edges);
  const std::vector<double> cpu_before = CpuSeconds(edges);
  const double studio_cpu_before = studio.CpuSeconds();
  const int64_t publisher_cpu_before = ProcessCpuNs();
  const int64_t publish_start = NowNs();
  const int64_t last_due = NowNs() + int64_t{messages} * (1000000000LL / std::max(1, rate));
  for (Worker& w : workers) dprintf(w.go_fd, "%lld\n", static_cast<long long>(last_due));
  const std::vector<int64_t> sent = Publish(studio.port(), messages, rate, bytes);
  f.publisher_cpu_ms = static_cast<double>(ProcessCpuNs() - publisher_cpu_before) / 1e6;
  f.publish_wall_ms = static_cast<double>(NowNs() - publish_start) / 1e6;
  std::vector<uint64_t> count(messages, 0);
  std::vector<int64_t> last(messages, 0);
  for (Worker& w : workers) {
    for (int s = 0; s < messages; ++s) {
      unsigned long c = 0;
      long long ns = 0;
      if (std::fscanf(w.from, "%lu %lld", &c, &ns) != 2) break;
      count[s] += c;
      last[s] = std::max<int64_t>(last[s], ns);
    }
    unsigned long long order = 0;
    if (std::fscanf(w.from, " order %llu", &order) == 1) f.out_of_order += order;
    fclose(w.from);
    close(w.go_fd);
    waitpid(w.pid, nullptr, 0);
  }
  const std::vector<double> cpu_after = CpuSeconds(edges);
  const double wall = static_cast<double>(NowNs() - publish_start) / 1e9;
  f.brokers_cpu_ms = (studio.CpuSeconds() - studio_cpu_before) * 1000;
  for (size_t e = 0; e < edges.size(); ++e) {
    f.edge_cpu = std::max(f.edge_cpu, (cpu_after[e] - cpu_before[e]) / wall);
    f.brokers_cpu_ms += (cpu_after[e] - cpu_before[e]) * 1000;
  }
  std::vector<double> latency;
  uint64_t delivered = 0;
  for (int s = 0; s < messages; ++s) {
    delivered += count[s];
    if (count[s] == static_cast<uint64_t>(n)) ++f.everywhere;
    if (count[s] > 0) latency.push_back(static_cast<double>(last[s] - sent[s]) / 1e6);
  }
  f.lost = static_cast<uint64_t>(f.viewers) * messages - delivered;
  f.median_ms = Percentile(latency, 0.5);
  f.p99_ms = Percentile(latency, 0.99);
  f.max_ms = Percentile(latency, 1.0);
  const double seconds = static_cast<double>(*std::max_element(last.begin(), last.end()) - sent.front()) / 1e9;
  f.deliveries_per_s = seconds > 0 ? static_cast<double>(delivered) / seconds : 0;
  f.edge_kb_per_viewer =
      f.viewers > 0 ? static_cast<double>(rss_connected - std::min(rss_connected, rss_before)) / f.viewers : 0;
  return f;
}

void RaiseOpenFiles(rlim_t want) {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  if (r.rlim_max < want) r.rlim_max = want;  // root may raise the hard limit
  r.rlim_cur = r.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &r) != 0) {
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// Waits for the bridge to carry a message from the studio to an edge.
bool BridgeUp(Broker& studio, Broker& edge) {
  tahlos::test::Subscriber probe(edge.port(), {"tahlos/probe"});
  const tahlos::test::Account show{tahlos::test::kShowUser, tahlos::test::kShowPassword};
  return probe.WaitFor(
      [&](const auto& m) {
        if (m.empty()) tahlos::test::PublishAs(studio.port(), show, "tahlos/probe", "up", false);
        return !m.empty();
      },
      std::chrono::seconds(20));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 20000};
  const int messages = std::max(1, EnvInt("MESSAGES", 100));
  const int rate = std::max(1, EnvInt("RATE", 13));
  const int edges = std::max(1, EnvInt("EDGES", 1));
  const size_t bytes = static_cast<size_t>(std::max(48, EnvInt("PAYLOAD", 256)));
  RaiseOpenFiles(static_cast<rlim_t>(*std::max_element(sizes.begin(), sizes.end())) + 4096);
  mosquitto_lib_init();

  std::printf("MQTT fan-out, studio -> %d edge broker(s) by bridges -> N viewers on loopback (%d messages of %zu bytes "
              "at %d/s, %u processes)\n",
              edges, messages, bytes, rate, std::thread::hardware_concurrency());
  std::printf("%8s %10s %10s %10s %6s %6s %14s %12s %12s %9s\n", "viewers", "median ms", "p99 ms", "max ms", "lost",
              "order", "deliveries/s", "burst/s", "edge KB/conn", "edge CPU");
  bool whole = true;
  sizes.insert(sizes.begin(), 1);  // the floor
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int n = sizes[i];
    // Fresh brokers for each N, so the memory per connection is that N's.
    std::vector<std::unique_ptr<Broker>> edge;
    std::vector<uint16_t> ports;
    for (int e = 0; e < edges; ++e) {
      edge.push_back(std::make_unique<Broker>(Broker::Role::kEdge));
      ports.push_back(edge.back()->port());
    }
    Broker studio(Broker::Role::kStudio, ports);
    for (const auto& e : edge) {
      if (!BridgeUp(studio, *e)) {
        std::fprintf(stderr, "a bridge did not come up\n");
        return 1;
      }
    }
    const Figures f = Measure(n, studio, edge, messages, rate, bytes);
    const std::string name = i == 0 ? "floor 1" : std::to_string(f.viewers);
    std::printf("%8s %10.2f %10.2f %10.2f %6llu %6llu %14.0f %12.0f %12.2f %8.0f%%\n", name.c_str(), f.median_ms,
                f.p99_ms, f.max_ms, static_cast<unsigned long long>(f.lost),
                static_cast<unsigned long long>(f.out_of_order), f.deliveries_per_s,
                f.median_ms > 0 ? f.viewers / (f.median_ms / 1000) : 0, f.edge_kb_per_viewer, f.edge_cpu * 100);
    // As bench_web's: kind, viewers, messages sent, arrived everywhere, bytes,
    // rate, median ms, p99 ms, the show machine's CPU ms, the brokers' CPU
    // ms, wall ms of the publishing.
    std::printf("side-by-side: mqtt-%d %d %d %d %zu %d %.2f %.2f %.0f %.0f %.0f\n", edges, n, messages, f.everywhere, bytes,
                rate, f.median_ms, f.p99_ms, f.publisher_cpu_ms, f.brokers_cpu_ms, f.publish_wall_ms);
    std::fflush(stdout);
    whole = whole && f.viewers == n && f.lost == 0 && f.out_of_order == 0;
    if (n >= 20000)
      std::printf("goal at %d: p99 under 500 ms, none lost or out of order: %s\n", n,
                  f.p99_ms < 500 && f.viewers == n && f.lost == 0 && f.out_of_order == 0 ? "met" : "missed");
  }
  return whole ? 0 : 1;
}
