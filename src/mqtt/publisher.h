// The show's state through an MQTT broker (TAHLOS_MQTT), beside the show:
// TOPIC/state holds the latest state, retained (published anew on every
// change, so a viewer who joins late has a current one), and TOPIC/patch
// gets each change in order, numbered (seq), so a viewer sees a gap.
//
// Put hands a state over and never waits: a bounded queue lies between the
// show's thread and the publisher's own thread, which encodes and publishes;
// libmosquitto's thread talks to the broker. When the broker falls behind
// or is gone, the oldest states not yet sent are passed over (the next
// patch spans them). A lost broker is said once (stderr and the operator's
// window), reconnected with backoff, and given the whole state again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "mqtt/broker_url.h"
#include "state/show_state.h"
#include "state/wire.h"

struct mosquitto;

namespace tahlos {

struct PublisherOptions {
  std::chrono::milliseconds connect_timeout{5000};  // the first connection, before the show
  size_t backlog = 256;          // states waiting for the publisher's thread
  int in_flight = 64;            // messages sent and not yet acknowledged
  std::chrono::milliseconds drain{3000};  // at the end, for what is still to send
  // The operator's window's line about the broker.
  std::function<void(std::string)> notice = [](std::string) {};
};

class MqttPublisher {
 public:
  // Connects before the show: a broker that cannot be reached, refuses or
  // does not answer in time stops the program with one line (status 1).
  explicit MqttPublisher(BrokerUrl url, PublisherOptions options = {});
  // Sends what is still waiting, for a moment at most.
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  void Put(uint32_t ms, const ShowState& state);

 private:
  void Connect();
  void Run();
  std::string Publishing() const;  // the operator's line while all is well
  bool Publish(const std::string& topic, const std::string& payload, bool retain);
  void Connected(int rc);
  void Disconnected(int rc);
  void Acknowledged();

  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnPublish(mosquitto*, void* self, int mid);

  const BrokerUrl url_;
  const PublisherOptions options_;
  const std::string state_topic_, patch_topic_;
  mosquitto* client_ = nullptr;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<uint32_t, ShowState>> pending_;  // guarded by mutex_, as are the rest
  bool connected_ = false;
  bool lost_ = false;            // said lost, not yet connected again
  bool snapshot_again_ = false;  // connected again: the whole state first
  int in_flight_ = 0;
  size_t passed_over_ = 0;
  bool told_passed_over_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point stop_at_;
  std::optional<int> answer_;  // the first connection's CONNACK

  WireEncoder encoder_;        // the publisher's thread alone uses these
  std::string last_snapshot_;
  std::thread thread_;
};

}  // namespace tahlos
