// The publisher against a real broker, in the test's process: a broker that
// goes and comes back gets the whole state again without a new change, and
// the operator is told of the loss and of the return.
#include <gtest/gtest.h>

#include <mutex>

#include "mqtt/broker.h"
#include "mqtt/clients.h"
#include "mqtt/publisher.h"

namespace tahlos::test {
namespace {

class Notes {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

BrokerUrl UrlOf(const Broker& broker) {
  std::string why;
  return *ParseBrokerUrl(broker.Url(), why);
}

TEST(MqttPublisher, ABrokerStartedAgainGetsTheLastStateWithoutANewChange) {
  Broker studio(Broker::Role::kStudio);
  Notes notes;
  PublisherOptions options;
  options.notice = [&notes](std::string line) { notes.Add(std::move(line)); };
  MqttPublisher publisher(UrlOf(studio), options);
  ShowState state;
  state.tickets = 7;
  publisher.Put(1234, state);
  {
    Subscriber first(studio.port(), {"tahlos/state"});
    ASSERT_TRUE(first.WaitFor([](const auto& m) { return !m.empty(); }));
  }
  studio.Kill();
  studio.Start();  // a broker that knows no retained state
  Subscriber after(studio.port(), {"tahlos/state"});
  ASSERT_TRUE(after.WaitFor([](const auto& m) { return !m.empty(); })) << "the state was not published again";
  const nlohmann::json got = nlohmann::json::parse(after.Messages()[0].payload);
  EXPECT_EQ(got.at("seq"), 1);
  EXPECT_EQ(got.at("ms"), 1234);
  EXPECT_EQ(got.at("tickets"), 7);
  const std::vector<std::string> lines = notes.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "MQTT: 127.0.0.1:" + std::to_string(studio.port()) + " tahlos");
  EXPECT_EQ(lines[1], lines[0] + ": the broker is lost, reconnecting");
  EXPECT_EQ(lines[2], lines[0]);
}

}  // namespace
}  // namespace tahlos::test
