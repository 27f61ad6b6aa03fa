#include "mqtt/clients.h"

#include <mosquitto.h>

#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace tahlos::test {

namespace {

using Clock = std::chrono::steady_clock;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// A client connected with the library's loop on its own thread.
mosquitto* Connected(uint16_t port, const Account& account, void* self, int protocol) {
  InitLibrary();
  mosquitto* client = mosquitto_new(nullptr, true, self);
  mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, protocol);
  if (!account.user.empty()) mosquitto_username_pw_set(client, account.user.c_str(), account.password.c_str());
  if (mosquitto_connect(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
    throw std::runtime_error("cannot connect to the broker on port " + std::to_string(port));
  return client;
}

// One exchange's answer, handed from the library's callback to the test.
struct Answer {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<int> code;
  void Set(int c) {
    std::lock_guard lock(mutex);
    code = c;
    cv.notify_all();
  }
  std::optional<int> Wait() {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(10), [this] { return code.has_value(); });
    return code;
  }
};

}  // namespace

Subscriber::Subscriber(uint16_t port, std::vector<std::string> topics, Account account)
    : topics_(topics.empty() ? std::vector<std::string>{"tahlos/state", "tahlos/patch"} : std::move(topics)) {
  client_ = Connected(port, account, this, MQTT_PROTOCOL_V311);
  mosquitto_message_callback_set(client_, OnMessage);
  // Subscribed on every connection: a broker started again knows nobody.
  mosquitto_connect_callback_set(client_, [](mosquitto* client, void* self, int rc) {
    if (rc != 0) return;
    for (const std::string& topic : static_cast<Subscriber*>(self)->topics_)
      mosquitto_subscribe(client, nullptr, topic.c_str(), 1);
  });
  mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
    auto* me = static_cast<Subscriber*>(self);
    std::lock_guard lock(me->mutex_);
    ++me->subscribed_;
    me->acks_.notify_all();
  });
  mosquitto_reconnect_delay_set(client_, 1, 1, false);
  mosquitto_loop_start(client_);
  // Only once the broker has the subscriptions does anything published reach it.
  std::unique_lock lock(mutex_);
  if (!acks_.wait_for(lock, std::chrono::seconds(10), [&] { return subscribed_ >= topics_.size(); }))
    throw std::runtime_error("the broker did not confirm the subscriptions");
}

Subscriber::~Subscriber() {
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

void Subscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
  auto* me = static_cast<Subscriber*>(self);
  std::lock_guard lock(me->mutex_);
  me->messages_.push_back({m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
}

std::vector<Message> Subscriber::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

bool Subscriber::WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
                         std::chrono::milliseconds limit) const {
  const auto until = Clock::now() + limit;
  while (!done(Messages())) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<int> PublishAs(uint16_t port, const Account& account, const std::string& topic,
                             const std::string& payload, bool retain) {
  Answer answer;
  mosquitto* client = Connected(port, account, &answer, MQTT_PROTOCOL_V5);
  mosquitto_publish_v5_callback_set(client, [](mosquitto*, void* obj, int, int reason, const mosquitto_property*) {
    static_cast<Answer*>(obj)->Set(reason);
  });
  mosquitto_loop_start(client);
  mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
  const std::optional<int> code = answer.Wait();
  mosquitto_disconnect(client);
  mosquitto_loop_stop(client, false);
  mosquitto_destroy(client);
  return code;
}

int ConnectAs(uint16_t port, const Account& account) {
  Answer answer;
  InitLibrary();
  mosquitto* client = mosquitto_new(nullptr, true, &answer);
  if (!account.user.empty()) mosquitto_username_pw_set(client, account.user.c_str(), account.password.c_str());
  mosquitto_connect_callback_set(client, [](mosquitto*, void* obj, int rc) { static_cast<Answer*>(obj)->Set(rc); });
  mosquitto_connect(client, "127.0.0.1", port, 30);
  mosquitto_loop_start(client);
  const int code = answer.Wait().value_or(-1);
  mosquitto_disconnect(client);
  mosquitto_loop_stop(client, true);
  mosquitto_destroy(client);
  return code;
}

uint64_t SeqOf(const Message& message) { return nlohmann::json::parse(message.payload).at("seq").get<uint64_t>(); }

Followed Follow(const std::vector<Message>& messages, const std::string& topic) {
  Followed f;
  std::vector<nlohmann::json> held;  // patches while waiting for a snapshot
  bool stale = true;                 // no state yet, or a patch went missing
  uint64_t last_state_seq = 0, last_patch_seq = 0;
  const auto apply = [&](const nlohmann::json& p) {
    const uint64_t seq = p.at("seq").get<uint64_t>();
    const uint64_t have = f.state.at("seq").get<uint64_t>();
    if (seq <= have) return;
    if (seq > have + 1) {
      ++f.gaps;
      stale = true;
      return;
    }
    nlohmann::json body = f.state;
    body.erase("seq");
    body.erase("ms");
    f.state = body.patch(p.at("patch"));
    f.state["seq"] = seq;
    f.state["ms"] = p.at("ms");
    ++f.patches;
  };
  for (const Message& m : messages) {
    const nlohmann::json j = nlohmann::json::parse(m.payload);
    const uint64_t seq = j.at("seq").get<uint64_t>();
    if (m.topic == topic + "/state") {
      if (seq < last_state_seq) ++f.out_of_order;
      last_state_seq = seq;
      // A viewer takes a snapshot only when it needs one (it would not be
      // subscribed to the state otherwise).
      if (!stale || (!f.state.is_null() && seq <= f.state.at("seq").get<uint64_t>())) continue;
      f.state = j;
      stale = false;
      ++f.snapshots;
      for (const nlohmann::json& p : held) apply(p);
      held.clear();
    } else if (m.topic == topic + "/patch") {
      if (seq <= last_patch_seq) ++f.out_of_order;
      last_patch_seq = seq;
      if (stale) {
        held.push_back(j);
      } else {
        apply(j);
      }
    }
  }
  return f;
}

}  // namespace tahlos::test
