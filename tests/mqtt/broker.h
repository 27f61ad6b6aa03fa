// Real mosquitto brokers for the tests, on free loopback ports. Each runs
// from a configuration written from the shipped ones (share/tahlos/mqtt) with
// only its ports, files and the bridge's address and password changed, and
// is stopped when the Broker goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tahlos::test {

// The accounts the test configurations hold.
inline constexpr char kShowUser[] = "tahlos";
inline constexpr char kShowPassword[] = "show-secret-7";
inline constexpr char kTopic[] = "tahlos";

class Broker {
 public:
  enum class Role { kStudio, kEdge };
  // A studio broker with bridge_to set bridges the show's topics out to the
  // edge broker on that port (studio-bridge.conf), or to each of several.
  explicit Broker(Role role, std::optional<uint16_t> bridge_to = std::nullopt);
  Broker(Role role, const std::vector<uint16_t>& bridges_to);
  ~Broker();
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  uint16_t port() const { return port_; }
  int pid() const { return pid_; }
  // mqtt://[USER:PASSWORD@]127.0.0.1:PORT/tahlos
  std::string Url(bool with_show_user = true) const;

  void Kill();   // SIGKILL, as a crash would
  void Start();  // again, on the same port
  void Freeze();  // SIGSTOP: connections stay open, nothing is answered
  void Thaw();
  // The broker's resident memory and its CPU time so far, from /proc.
  size_t ResidentKb() const;
  double CpuSeconds() const;
  std::string Log() const;

 private:
  void WriteConfig(Role role, const std::vector<uint16_t>& bridges_to);
  bool Launch();  // whether it listens on port_

  std::string dir_;
  uint16_t port_ = 0;
  int pid_ = -1;
};

// A loopback port nobody listens on at the moment.
uint16_t FreeLoopbackPort();

// Whether a TCP connection to 127.0.0.1:port is accepted.
bool Accepts(uint16_t port);

}  // namespace tahlos::test
