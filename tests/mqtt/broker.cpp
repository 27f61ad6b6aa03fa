/*
 * Runs real mosquitto processes for the tests. Each Broker owns a temporary directory, into which
 * it writes the shipped configuration with its own port, file paths and bridge targets, next to
 * the rights file and a password file. Launch then starts the program and waits until the port
 * accepts connections. Port, directory and process id are the shared state: port and directory
 * survive Kill, so Start brings the same broker back at the same address, while a process id of -1
 * means that nothing runs.
 */
#include "mqtt/broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/subprocess.h"

namespace tahlos::test {

namespace {

// The edge's password file gets this pair, and each bridge section of a studio gets the password
// as its remote_password, so the two ends agree.
constexpr char kBridgeUser[] = "studio";
constexpr char kBridgePassword[] = "bridge-secret-3";

std::string Shipped(const std::string& name) {
  return ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/share/tahlos/mqtt/" + name);
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// The shipped configuration with this run's listener, files and bridges: the
// first word of a line decides; every other line stays as it is. The k-th
// bridge (connection) goes to the k-th edge port.
std::string Rewritten(const std::string& text, const std::string& dir, uint16_t port,
                      const std::vector<uint16_t>& edge_ports) {
  // Counts finished bridge sections. It moves on at the address line, so in each section
  // connection must come before address.
  size_t bridge = 0;
  std::istringstream in(text);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    // A line without a space gives npos, and substr then returns the whole line. Indented lines
    // and comments match no keyword and pass through.
    const std::string word = line.substr(0, line.find(' '));
    if (word == "listener") {
      out << "listener " << port << " 127.0.0.1\n";
    } else if (word == "password_file") {
      out << "password_file " << dir << "/passwd\n";
    } else if (word == "acl_file") {
      out << "acl_file " << dir << "/acl\n";
    } else if (word == "connection") {
      // The same section is appended once per bridge, but connection names must differ: the first
      // keeps its name, the second gets 1 appended, the third 2.
      out << line << (bridge == 0 ? "" : std::to_string(bridge)) << "\n";
    } else if (word == "address") {
      // at() throws if the text has more address lines than there are edge ports.
      out << "address 127.0.0.1:" << edge_ports.at(bridge++) << "\n";
    } else if (word == "remote_password") {
      out << "remote_password " << kBridgePassword << "\n";
    } else {
      out << line << "\n";
    }
  }
  return out.str();
}

void AddUser(const std::string& file, const char* user, const char* password) {
  RunOptions run;
  run.args = {"-b", file, user, password};
  // The option -c creates the file and would wipe an existing one, so it is passed only for the
  // first user.
  if (!std::ifstream(file)) run.args.insert(run.args.begin(), "-c");
  const RunResult r = RunProgram("/usr/bin/mosquitto_passwd", run);
  if (r.status != 0) throw std::runtime_error("mosquitto_passwd: " + r.err);
}

// mosquitto started as root reads its files as the mosquitto user.
void GiveToBrokerUser(const std::string& dir) {
  const passwd* user = geteuid() == 0 ? getpwnam("mosquitto") : nullptr;
  if (user == nullptr) return;
  // The empty name stands for the directory itself, and only a failure there is an error; a file
  // that cannot be handed over is passed by.
  for (const char* name : {"", "/passwd", "/acl", "/mosquitto.conf"}) {
    if (chown((dir + name).c_str(), user->pw_uid, user->pw_gid) != 0 && *name == '\0')
      throw std::runtime_error("cannot give " + dir + " to the mosquitto user");
  }
}

}  // namespace

uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back. The
  // socket is closed before returning so that the broker can bind the port.
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// An empty optional becomes an empty list, which means a broker without bridges.
Broker::Broker(Role role, std::optional<uint16_t> bridge_to)
    : Broker(role, bridge_to ? std::vector<uint16_t>{*bridge_to} : std::vector<uint16_t>{}) {}

Broker::Broker(Role role, const std::vector<uint16_t>& bridges_to) : dir_(MakeTempDir()) {
  // A port found free may be taken by another program before the broker
  // binds it: then the broker ends at once, and the next free port is tried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    // The port is part of the configuration, so the files are written anew for each attempt.
    WriteConfig(role, bridges_to);
    if (Launch()) return;
  }
  throw std::runtime_error("mosquitto did not start: " + Log());
}

Broker::~Broker() {
  // After Kill the id is -1, and kill with -1 would signal every process this user may reach.
  if (pid_ <= 0) return;
  // A frozen process would not act on SIGTERM until it is continued, and the wait below would
  // hang.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  WaitProgram(pid_);
}

void Broker::WriteConfig(Role role, const std::vector<uint16_t>& bridges_to) {
  const bool studio = role == Role::kStudio;
  std::string conf = Shipped(studio ? "studio.conf" : "edge.conf");
  // One bridge section per target is appended first; Rewritten then numbers them and gives each
  // its port.
  for (size_t k = 0; k < bridges_to.size(); ++k) conf += Shipped("studio-bridge.conf");
  conf += "log_dest file " + dir_ + "/log\n";
  WriteWholeFile(dir_ + "/mosquitto.conf", Rewritten(conf, dir_, port_, bridges_to));
  WriteWholeFile(dir_ + "/acl", Shipped(studio ? "tahlos.acl" : "edge.acl"));
  if (studio) {
    AddUser(dir_ + "/passwd", kShowUser, kShowPassword);
  } else {
    AddUser(dir_ + "/passwd", kBridgeUser, kBridgePassword);
  }
  // Comes last, because the files must exist before their owner can be changed.
  GiveToBrokerUser(dir_);
}

void Broker::Start() {
  if (!Launch()) throw std::runtime_error("mosquitto did not start again: " + Log());
}

// Returns true once the port accepts a connection, trying every 20 ms for up to 10 seconds. If the
// process ends early or time runs out, it is reaped, the id goes back to -1 and the result is
// false.
bool Broker::Launch() {
  RunOptions run;
  run.args = {"-c", dir_ + "/mosquitto.conf"};
  pid_ = StartProgram("/usr/sbin/mosquitto", run);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(port_)) {
    int status = 0;
    const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
    if (ended || std::chrono::steady_clock::now() > until) {
      if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// SIGKILL gives the broker no chance to save or say goodbye, as in a crash. Waiting reaps the
// process, so its port can be used again by Start.
void Broker::Kill() {
  kill(pid_, SIGKILL);
  WaitProgram(pid_);
  pid_ = -1;
}

// A stopped process keeps its sockets: the system holds connections open and may complete new
// ones, but nobody answers on them.
void Broker::Freeze() { kill(pid_, SIGSTOP); }
void Broker::Thaw() { kill(pid_, SIGCONT); }

std::string Broker::Url(bool with_show_user) const {
  const std::string user = with_show_user ? std::string(kShowUser) + ":" + kShowPassword + "@" : "";
  return "mqtt://" + user + "127.0.0.1:" + std::to_string(port_) + "/" + kTopic;
}

// Resident memory in kilobytes, or 0 when the process is gone and the line cannot be found.
size_t Broker::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      size_t kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

double Broker::CpuSeconds() const {
  std::istringstream stat(ReadWholeFile("/proc/" + std::to_string(pid_) + "/stat"));
  std::string field;
  // utime and stime are fields 14 and 15; the name (field 2) holds no space here.
  for (int i = 1; i < 14 && stat >> field; ++i) {
  }
  unsigned long long user = 0, system = 0;
  // Thirteen fields have been skipped, so these are the next two. They count clock ticks: at 100
  // ticks a second, a sum of 250 is 2.5 seconds.
  stat >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Gives an empty text when the broker never got as far as writing its log, so it can be used in
// the error messages of a failed start.
std::string Broker::Log() const {
  std::ifstream in(dir_ + "/log");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tahlos::test
