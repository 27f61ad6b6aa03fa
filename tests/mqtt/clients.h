// MQTT clients for the tests (libmosquitto), each on a thread of its own:
// a subscriber that records what it receives, in order, and the viewer's
// way of following the show from those messages (a snapshot, then patches
// applied in sequence), as the pages follow it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct mosquitto;
struct mosquitto_message;

namespace tahlos::test {

struct Message {
  std::string topic;
  std::string payload;
  bool retained = false;
};

struct Account {
  std::string user;  // empty: anonymous
  std::string password;
};

class Subscriber {
 public:
  // Connects to 127.0.0.1:port and subscribes to each topic (none: TOPIC/state
  // and TOPIC/patch of the show's topic).
  explicit Subscriber(uint16_t port, std::vector<std::string> topics = {}, Account account = {});
  ~Subscriber();
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  std::vector<Message> Messages() const;
  // Waits until the messages so far satisfy done, at most limit; whether they do.
  bool WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
  const std::vector<std::string> topics_;
  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable acks_;
  size_t subscribed_ = 0;
  std::vector<Message> messages_;
};

// Publishes one message at QoS 1 over MQTT 5 and returns the broker's
// reason code in its PUBACK (0 accepted, 135 not authorised), or nullopt
// without an answer.
std::optional<int> PublishAs(uint16_t port, const Account& account, const std::string& topic,
                             const std::string& payload, bool retain);

// The broker's CONNACK code for an account (0 accepted).
int ConnectAs(uint16_t port, const Account& account);

// What a viewer makes of the messages: the state it holds (with seq and ms)
// after taking a snapshot and applying the patches that follow it in
// sequence; after a gap it takes the next snapshot.
struct Followed {
  nlohmann::json state;       // null until a snapshot
  size_t snapshots = 0;       // snapshots taken: the first, and one after each gap
  size_t patches = 0;         // patches applied
  size_t gaps = 0;            // patches that came after a missing one
  size_t out_of_order = 0;    // a snapshot or patch older than one before it on its topic
};
Followed Follow(const std::vector<Message>& messages, const std::string& topic);

// The seq of a message (snapshot or patch).
uint64_t SeqOf(const Message& message);

}  // namespace tahlos::test
