/*
 * Publishes the show's states to an MQTT broker without making the show wait for the network. Put
 * only queues a state; the worker in Run encodes it and hands it to the client library, whose own
 * thread reports connections, losses and acknowledgements through the callbacks. These threads
 * share the queue, the connection flags and the count of unacknowledged messages under mutex_. The
 * constructor returns only once the broker has accepted, and the destructor gives the queue a
 * limited time to drain.
 */
#include "mqtt/publisher.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

// The system's certificate authorities, for mqtts://.
constexpr char kCaDir[] = "/etc/ssl/certs";
// A broker that is gone is noticed within about this long.
constexpr int kKeepAliveS = 10;
// Reconnect after 1 s, then 2, 4 ... up to 30 s.
constexpr unsigned kRetryFirstS = 1, kRetryMostS = 30;
// At least once: the broker acknowledges each message and OnPublish is called on that, which is
// what in_flight_ counts. At QoS 0 it would be called on sending already.
constexpr int kQos = 1;

std::string Reason(int rc) {
  if (rc == MOSQ_ERR_ERRNO && errno != 0) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

MqttPublisher::MqttPublisher(BrokerUrl url, PublisherOptions options)
    : url_(std::move(url)),
      options_(std::move(options)),
      state_topic_(url_.topic + "/state"),
      patch_topic_(url_.topic + "/patch") {
  Connect();
  const int rc = mosquitto_loop_start(client_);
  if (rc != MOSQ_ERR_SUCCESS) Fail("TAHLOS_MQTT: cannot start the client's thread: " + Reason(rc));
  thread_ = std::thread([this] { Run(); });
  Warn("MQTT: publishing to " + url_.Shown() + " (" + state_topic_ + ", " + patch_topic_ + ")");
  options_.notice(Publishing());
}

std::string MqttPublisher::Publishing() const {
  return "MQTT: " + url_.host + ":" + std::to_string(url_.port) + " " + url_.topic;
}

void MqttPublisher::Connect() {
  InitLibrary();
  const std::string where = "TAHLOS_MQTT: " + url_.Shown() + ": ";
  // Without an id the library makes one up, which requires the clean session (true). this comes
  // back as self in the callbacks.
  client_ = mosquitto_new(nullptr, true, this);
  if (client_ == nullptr) Fail(where + "cannot make a client: " + std::strerror(errno));
  // A refusal ends the program before the show: the client goes first.
  auto refuse = [this](const std::string& line) {
    mosquitto_destroy(client_);
    client_ = nullptr;
    Fail(line);
  };
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (!url_.user.empty())
    mosquitto_username_pw_set(client_, url_.user.c_str(), url_.password ? url_.password->c_str() : nullptr);
  if (url_.tls) {
    const int rc = mosquitto_tls_set(client_, nullptr, kCaDir, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) refuse(where + "cannot use the system's certificates: " + Reason(rc));
  }
  mosquitto_connect_callback_set(client_, OnConnect);
  mosquitto_disconnect_callback_set(client_, OnDisconnect);
  mosquitto_publish_callback_set(client_, OnPublish);
  mosquitto_reconnect_delay_set(client_, kRetryFirstS, kRetryMostS, true);

  int rc = mosquitto_connect_async(client_, url_.host.c_str(), url_.port, kKeepAliveS);
  if (rc != MOSQ_ERR_SUCCESS) refuse(where + Reason(rc));
  // Before the show, on this thread: the broker's answer, or a short wait.
  const auto deadline = std::chrono::steady_clock::now() + options_.connect_timeout;
  // OnConnect runs inside mosquitto_loop on this thread, as no other is started yet, and sets
  // answer_; hence the reading without the lock.
  while (!answer_) {
    rc = mosquitto_loop(client_, 100, 1);
    // A refusal can make the loop return an error in the same pass; the answer goes first, as it
    // names the broker's reason.
    if (answer_) break;
    if (rc == MOSQ_ERR_TLS)
      refuse(where + Reason(rc) + " (the broker's certificate must name " + url_.host + " and be signed by an authority in " +
           kCaDir + ")");
    if (rc != MOSQ_ERR_SUCCESS) refuse(where + Reason(rc));
    if (std::chrono::steady_clock::now() > deadline)
      refuse(where + "no answer within " + std::to_string(options_.connect_timeout.count()) + " ms");
  }
  if (*answer_ != 0) refuse(where + mosquitto_connack_string(*answer_));
}

MqttPublisher::~MqttPublisher() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  // One deadline for both waits: with a drain of 2 s and 1.5 s spent by Run, 0.5 s is left for
  // acknowledgements.
  stop_at_ = std::chrono::steady_clock::now() + options_.drain;
  wake_.notify_all();
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  lock.lock();
  // What was sent is acknowledged before the client goes.
  wake_.wait_until(lock, stop_at_, [this] { return in_flight_ == 0 || !connected_; });
  lock.unlock();
  // Disconnecting comes before the stop: without force, mosquitto_loop_stop waits for the client's
  // thread, which ends on the disconnect.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

void MqttPublisher::Put(uint32_t ms, const ShowState& state) {
  bool tell = false;
  {
    std::lock_guard lock(mutex_);
    // A full queue loses its oldest state: with a backlog of 3 holding 10, 20 and 30 ms, a Put at
    // 40 leaves 20, 30 and 40. The warning comes once, and only while connected.
    if (pending_.size() >= options_.backlog) {
      pending_.pop_front();
      ++passed_over_;
      tell = connected_ && !told_passed_over_;
      told_passed_over_ = told_passed_over_ || tell;
    }
    pending_.emplace_back(ms, state);
  }
  wake_.notify_all();
  if (tell) Warn("TAHLOS_MQTT: the broker falls behind; states not yet sent are passed over, the newest always goes");
}

void MqttPublisher::Run() {
  std::unique_lock lock(mutex_);
  const auto ready = [this] {
    return connected_ && in_flight_ < options_.in_flight && (snapshot_again_ || !pending_.empty());
  };
  for (;;) {
    if (!stopping_) wake_.wait(lock, [&] { return stopping_ || ready(); });
    if (stopping_) {
      // The rest goes while the broker takes it, for a moment at most.
      const auto done = [&] { return !connected_ || (pending_.empty() && !snapshot_again_); };
      if (!wake_.wait_until(lock, stop_at_, [&] { return ready() || done(); }) || done()) return;
    }
    if (snapshot_again_) {
      // Cleared before unlocking, so a reconnection during the publish can set it again.
      snapshot_again_ = false;
      if (last_snapshot_.empty()) continue;
      lock.unlock();
      Publish(state_topic_, last_snapshot_, true);
      lock.lock();
      continue;
    }
    // Taken out under the lock, so Put may change the queue during the encoding. Publish locks
    // mutex_ itself and must be called without it.
    auto [ms, state] = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    WireEncoder::Update update = encoder_.Encode(ms, state);
    last_snapshot_ = update.snapshot;
    // Retained, so a new subscriber gets the whole state at once; patches are not. The pair may
    // pass the limit by one: with a limit of 4 and 3 in flight, the count reaches 5.
    Publish(state_topic_, update.snapshot, true);
    if (!update.patch.empty()) Publish(patch_topic_, update.patch, false);
    lock.lock();
  }
}

bool MqttPublisher::Publish(const std::string& topic, const std::string& payload, bool retain) {
  {
    // Counted before sending: the acknowledgement may come on the client's thread before
    // mosquitto_publish returns, and would find nothing to take off.
    std::lock_guard lock(mutex_);
    ++in_flight_;
  }
  const int rc = mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                                   kQos, retain);
  if (rc == MOSQ_ERR_SUCCESS) return true;
  Acknowledged();
  return false;
}

void MqttPublisher::Connected(int rc) {
  bool again = false;
  {
    std::lock_guard lock(mutex_);
    if (!answer_) answer_ = rc;
    if (rc != 0) return;
    connected_ = true;
    again = lost_;
    // lost_ is false on the first connection, so only a reconnection sends the last snapshot
    // again.
    snapshot_again_ = lost_;
    lost_ = false;
  }
  wake_.notify_all();
  if (!again) return;
  Warn("TAHLOS_MQTT: connected again to " + url_.Shown() + "; the whole state is published anew");
  options_.notice(Publishing());
}

void MqttPublisher::Disconnected(int rc) {
  bool tell = false;
  {
    std::lock_guard lock(mutex_);
    connected_ = false;
    in_flight_ = 0;
    // Told once per outage, and not for a disconnect that was asked for (rc 0), before the broker
    // has accepted, or while stopping.
    tell = rc != 0 && answer_ == 0 && !lost_ && !stopping_;
    lost_ = lost_ || tell;
  }
  wake_.notify_all();
  if (!tell) return;
  Warn("TAHLOS_MQTT: lost the broker " + url_.Shown() + " (" + Reason(rc) + "); the show goes on, reconnecting");
  options_.notice(Publishing() + ": the broker is lost, reconnecting");
}

void MqttPublisher::Acknowledged() {
  {
    std::lock_guard lock(mutex_);
    // Disconnected may have zeroed the count before a late acknowledgement or a failed Publish
    // gets here; the test keeps it from going below.
    if (in_flight_ > 0) --in_flight_;
  }
  wake_.notify_all();
}

void MqttPublisher::OnConnect(mosquitto*, void* self, int rc) { static_cast<MqttPublisher*>(self)->Connected(rc); }
void MqttPublisher::OnDisconnect(mosquitto*, void* self, int rc) {
  static_cast<MqttPublisher*>(self)->Disconnected(rc);
}
void MqttPublisher::OnPublish(mosquitto*, void* self, int) { static_cast<MqttPublisher*>(self)->Acknowledged(); }

}  // namespace tahlos
