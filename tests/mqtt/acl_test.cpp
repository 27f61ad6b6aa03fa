// The shipped brokers' rights, on real mosquitto processes: viewers read the
// show's topics anonymously and write nowhere; only the show's user (on the
// studio) and the studio's bridge (on the edge) write them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "mqtt/broker.h"
#include "mqtt/clients.h"

namespace tahlos::test {
namespace {

constexpr int kNotAuthorised = 135;  // MQTT 5's reason code in the PUBACK; below 128 it took the message
constexpr int kConnected = 0;
constexpr int kRefusedAccount = 5;   // MQTT 3.1.1's CONNACK "not authorised"

// No user name and no password: this is how a viewer connects.
const Account kAnonymous{};
const Account kShow{kShowUser, kShowPassword};
// Must equal the user and password that broker.cpp enters into the edge broker's password file,
// otherwise the bridge's rows fail at login.
const Account kBridge{"studio", "bridge-secret-3"};

// One row of the rights table: who publishes where on which broker, and whether that must be
// accepted.
struct Right {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  Broker::Role role;
  const Account* account;
  const char* topic;
  bool allowed;
};

// Starts at most one broker per role and shares it among all rows, as starting a process for each
// row would be slow. The rows must therefore not depend on what an earlier one published.
class BrokerRights : public ::testing::TestWithParam<Right> {
 protected:
  // Ends the processes after the last row instead of leaving them to the destruction of statics at
  // program exit.
  static void TearDownTestSuite() {
    studio_.reset();
    edge_.reset();
  }
  static Broker& Of(Broker::Role role) {
    auto& broker = role == Broker::Role::kStudio ? studio_ : edge_;
    // Started on first use, so a filtered run with studio rows only never starts the edge broker.
    if (!broker) broker = std::make_unique<Broker>(role);
    return *broker;
  }
  static inline std::unique_ptr<Broker> studio_, edge_;
};

TEST_P(BrokerRights, PublishIsAnsweredAsTheAclSays) {
  const Right& r = GetParam();
  // The result is empty when no PUBACK came, which is a failure of its own and not a refusal.
  const std::optional<int> reason = PublishAs(Of(r.role).port(), *r.account, r.topic, "{\"seq\":1}", true);
  ASSERT_TRUE(reason) << "no PUBACK";
  if (r.allowed) {
    // MQTT 5 has more than one code for success: 16, for example, says the message was accepted
    // but nobody subscribes. Hence the comparison with 128 and not with 0.
    EXPECT_LT(*reason, 128);
  } else {
    EXPECT_EQ(*reason, kNotAuthorised);
  }
}

using Role = Broker::Role;
INSTANTIATE_TEST_SUITE_P(
    Acl, BrokerRights,
    ::testing::Values(Right{"StudioAnonymousState", Role::kStudio, &kAnonymous, "tahlos/state", false},
                      Right{"StudioAnonymousPatch", Role::kStudio, &kAnonymous, "tahlos/patch", false},
                      Right{"StudioAnonymousBelow", Role::kStudio, &kAnonymous, "tahlos/state/x", false},
                      Right{"StudioAnonymousElsewhere", Role::kStudio, &kAnonymous, "other", false},
                      Right{"StudioShowState", Role::kStudio, &kShow, "tahlos/state", true},
                      Right{"StudioShowPatch", Role::kStudio, &kShow, "tahlos/patch", true},
                      Right{"StudioShowElsewhere", Role::kStudio, &kShow, "other", false},
                      Right{"EdgeAnonymousState", Role::kEdge, &kAnonymous, "tahlos/state", false},
                      Right{"EdgeAnonymousPatch", Role::kEdge, &kAnonymous, "tahlos/patch", false},
                      Right{"EdgeBridgeState", Role::kEdge, &kBridge, "tahlos/state", true},
                      Right{"EdgeBridgeElsewhere", Role::kEdge, &kBridge, "other", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Giving no name is allowed, but a name that is given must be known and come with its password; an
// unknown user is not treated as a viewer.
TEST(BrokerAccounts, AWrongPasswordIsRefusedAndNoPasswordIsAViewer) {
  Broker studio(Broker::Role::kStudio);
  EXPECT_EQ(ConnectAs(studio.port(), kShow), kConnected);
  EXPECT_EQ(ConnectAs(studio.port(), {kShowUser, "wrong"}), kRefusedAccount);
  EXPECT_EQ(ConnectAs(studio.port(), {"nobody", "x"}), kRefusedAccount);
  EXPECT_EQ(ConnectAs(studio.port(), kAnonymous), kConnected);
}

TEST(BrokerAccounts, AViewerReadsTheShowsRetainedStateNotAForgedOne) {
  Broker studio(Broker::Role::kStudio);
  // A missing PUBACK becomes 255 here and so fails the comparison too.
  ASSERT_LT(PublishAs(studio.port(), kShow, "tahlos/state", "{\"seq\":7}", true).value_or(255), 128);
  EXPECT_EQ(PublishAs(studio.port(), kAnonymous, "tahlos/state", "{\"seq\":99}", true), kNotAuthorised);
  // The viewer subscribes after both attempts, so what it receives is the message the broker
  // retained, marked as such.
  Subscriber viewer(studio.port());
  ASSERT_TRUE(viewer.WaitFor([](const auto& m) { return !m.empty(); }));
  const std::vector<Message> got = viewer.Messages();
  EXPECT_EQ(got[0].payload, "{\"seq\":7}");
  EXPECT_TRUE(got[0].retained);
}

TEST(BrokerAccounts, AViewerReadsNothingOutsideTheShowsTopics) {
  Broker studio(Broker::Role::kStudio);
  // The broker's own topics ($SYS) stay closed to viewers too.
  ASSERT_LT(PublishAs(studio.port(), kShow, "tahlos/state", "{\"seq\":1}", true).value_or(255), 128);
  // In MQTT a plain # does not match topics that begin with $, so the broker's own topics need a
  // second filter.
  Subscriber viewer(studio.port(), {"#", "$SYS/#"});
  // The state message proves that the subscription works; without it, an empty result could not be
  // told from a closed topic.
  ASSERT_TRUE(viewer.WaitFor([](const auto& m) { return !m.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // what else would come does so at once
  for (const Message& m : viewer.Messages()) EXPECT_EQ(m.topic, "tahlos/state");
}

}  // namespace
}  // namespace tahlos::test
