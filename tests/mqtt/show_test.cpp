// A seeded headless show publishing to real brokers: what viewers receive,
// directly and through a bridge, late, across a broker's crash, and that the
// show's cues are those of the same show without a broker.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "mqtt/broker.h"
#include "mqtt/clients.h"
#include "support/subprocess.h"

namespace tahlos::test {
namespace {

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Show {
  RunResult run;
  std::vector<std::string> states;  // the TAHLOS_STATE lines
  std::string cues;                 // the cue log
};

// The show of seed 1 with four tickets, played by the automatic operator.
Show PlayShow(const Env& extra = {}) {
  const std::string dir = MakeTempDir();
  RunOptions options;
  options.args = {"4", dir + "/tickets.bin", "init"};
  options.env = {{"TAHLOS_VIDEO", "headless"},     {"TAHLOS_OPERATOR", "auto"},
                 {"TAHLOS_SEED", "1"},             {"TAHLOS_JOURNAL", "off"},
                 {"TAHLOS_CUELOG", dir + "/cues"}, {"TAHLOS_STATE", dir + "/state.jsonl"}};
  options.env.insert(options.env.end(), extra.begin(), extra.end());
  Show show{RunProgram(TahlosBinary(), options), {}, ReadWholeFile(dir + "/cues")};
  std::istringstream lines(ReadWholeFile(dir + "/state.jsonl"));
  for (std::string line; std::getline(lines, line);) show.states.push_back(line);
  return show;
}

const Show& ShowWithoutBroker() {
  static const Show show = PlayShow();
  return show;
}

size_t CountOn(const std::vector<Message>& messages, const std::string& topic) {
  size_t n = 0;
  for (const Message& m : messages) n += m.topic == topic;
  return n;
}

// Every state of the show has come, and its last patch (or its last snapshot).
bool HasAll(const std::vector<Message>& m, const Show& show) {
  return CountOn(m, "tahlos/state") >= show.states.size() && CountOn(m, "tahlos/patch") + 1 >= show.states.size();
}

// What a viewer who followed the whole show holds: the show's every state
// as its snapshots, every patch in sequence, and the show's last state.
void ExpectFollowedWhole(const Subscriber& viewer, const Show& show) {
  ASSERT_TRUE(viewer.WaitFor([&](const auto& m) { return HasAll(m, show); })) << "states missing";
  const std::vector<Message> got = viewer.Messages();
  std::vector<std::string> snapshots;
  for (const Message& m : got)
    if (m.topic == "tahlos/state") snapshots.push_back(m.payload);
  EXPECT_EQ(snapshots, show.states);
  const Followed f = Follow(got, kTopic);
  EXPECT_EQ(f.gaps, 0u);
  EXPECT_EQ(f.out_of_order, 0u);
  EXPECT_EQ(f.snapshots, 1u) << "the first snapshot, then patches";
  EXPECT_EQ(f.patches + 1, show.states.size());
  EXPECT_EQ(f.state, nlohmann::json::parse(show.states.back()));
}

TEST(ShowOnBroker, ASubscriberGetsEveryChangeInOrderAndTheShowIsUnchanged) {
  Broker studio(Broker::Role::kStudio);
  Subscriber viewer(studio.port());
  const Show show = PlayShow({{"TAHLOS_MQTT", studio.Url()}});
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  ASSERT_GT(show.states.size(), 100u);
  EXPECT_EQ(show.cues, ShowWithoutBroker().cues);
  EXPECT_EQ(show.states, ShowWithoutBroker().states);
  EXPECT_EQ(show.run.err.find(kShowPassword), std::string::npos) << show.run.err;
  ExpectFollowedWhole(viewer, show);
}

TEST(ShowOnBroker, ALateSubscriberGetsTheCurrentStateRetained) {
  Broker studio(Broker::Role::kStudio);
  const Show show = PlayShow({{"TAHLOS_MQTT", studio.Url()}});
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  Subscriber late(studio.port());
  ASSERT_TRUE(late.WaitFor([](const auto& m) { return !m.empty(); }));
  const std::vector<Message> got = late.Messages();
  EXPECT_EQ(got[0].topic, "tahlos/state");
  EXPECT_TRUE(got[0].retained);
  EXPECT_EQ(got[0].payload, show.states.back());
}

TEST(ShowOnBroker, ThePasswordMayComeFromAFile) {
  Broker studio(Broker::Role::kStudio);
  const std::string file = MakeTempDir() + "/password";
  WriteWholeFile(file, std::string(kShowPassword) + "\n");
  const std::string url = "mqtt://" + std::string(kShowUser) + "@127.0.0.1:" + std::to_string(studio.port()) + "/tahlos";
  const Show show = PlayShow({{"TAHLOS_MQTT", url}, {"TAHLOS_MQTT_PASSWORD_FILE", file}});
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  Subscriber late(studio.port());
  ASSERT_TRUE(late.WaitFor([](const auto& m) { return !m.empty(); }));
  EXPECT_EQ(late.Messages()[0].payload, show.states.back());
}

// Edge viewers, through the studio's bridge: once the bridge carries a probe,
// the show's every change.
TEST(ShowOnBroker, ViewersOnABridgedEdgeGetEveryChangeInOrder) {
  Broker edge(Broker::Role::kEdge);
  Broker studio(Broker::Role::kStudio, edge.port());
  Subscriber probe(edge.port(), {"tahlos/probe"});
  const Account show_user{kShowUser, kShowPassword};
  ASSERT_TRUE(probe.WaitFor(
      [&](const auto& m) {
        if (m.empty()) PublishAs(studio.port(), show_user, "tahlos/probe", "up", false);
        return !m.empty();
      },
      std::chrono::seconds(20)))
      << "the bridge never came up: " << studio.Log();
  Subscriber first(edge.port()), second(edge.port());
  const Show show = PlayShow({{"TAHLOS_MQTT", studio.Url()}});
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  EXPECT_EQ(show.cues, ShowWithoutBroker().cues);
  ExpectFollowedWhole(first, show);
  ExpectFollowedWhole(second, show);
}

// The paced show (64 times real time, a few seconds) on its own thread,
// so that the broker can fail while it runs.
class ShowInBackground {
 public:
  explicit ShowInBackground(const std::string& url)
      : thread_([this, url] { show_ = PlayShow({{"TAHLOS_MQTT", url}, {"TAHLOS_CLOCK_RATE", "64"}}); }) {}
  const Show& Finish() {
    thread_.join();
    return show_;
  }

 private:
  Show show_;
  std::thread thread_;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ShowOnBroker, ABrokerKilledAndStartedAgainGetsTheWholeStateAndTheShowGoesOn) {
  Broker studio(Broker::Role::kStudio);
  Subscriber viewer(studio.port());
  ShowInBackground running(studio.Url());
  ASSERT_TRUE(viewer.WaitFor([](const auto& m) { return CountOn(m, "tahlos/state") >= 20; }));
  studio.Kill();
  const size_t before = viewer.Messages().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  studio.Start();
  const Show& show = running.Finish();
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  EXPECT_EQ(show.cues, ShowWithoutBroker().cues);
  EXPECT_EQ(Count(show.run.err, "lost the broker"), 1u) << show.run.err;
  EXPECT_EQ(Count(show.run.err, "connected again"), 1u) << show.run.err;
  EXPECT_EQ(show.run.err.find(kShowPassword), std::string::npos) << show.run.err;
  // The viewer (connected again on its own) ends on the show's last state,
  // having taken a snapshot after the break.
  const uint64_t last_seq = nlohmann::json::parse(show.states.back()).at("seq").get<uint64_t>();
  ASSERT_TRUE(viewer.WaitFor([&](const auto& m) { return !m.empty() && SeqOf(m.back()) == last_seq; }));
  EXPECT_EQ(Follow(viewer.Messages(), kTopic).state, nlohmann::json::parse(show.states.back()));
  const std::vector<Message> got = viewer.Messages();
  const std::vector<Message> after(got.begin() + static_cast<long>(before), got.end());
  EXPECT_GE(CountOn(after, "tahlos/state"), 1u);
  // The broker started again knew nothing: its retained state is the show's
  // last, published anew.
  Subscriber late(studio.port());
  ASSERT_TRUE(late.WaitFor([](const auto& m) { return !m.empty(); }));
  EXPECT_EQ(late.Messages()[0].payload, show.states.back());
}

TEST(ShowOnBroker, ABrokerGoneForGoodLetsTheShowEndAsWithout) {
  Broker studio(Broker::Role::kStudio);
  Subscriber viewer(studio.port());
  ShowInBackground running(studio.Url());
  ASSERT_TRUE(viewer.WaitFor([](const auto& m) { return CountOn(m, "tahlos/state") >= 20; }));
  studio.Kill();
  const Show& show = running.Finish();
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  EXPECT_EQ(show.cues, ShowWithoutBroker().cues);
  EXPECT_EQ(Count(show.run.err, "lost the broker"), 1u) << show.run.err;
  EXPECT_EQ(Count(show.run.err, "connected again"), 0u) << show.run.err;
}

TEST(ShowOnBroker, ABrokerThatStopsAnsweringNeverHoldsTheShowUp) {
  Broker studio(Broker::Role::kStudio);
  Subscriber viewer(studio.port());
  ShowInBackground running(studio.Url());
  ASSERT_TRUE(viewer.WaitFor([](const auto& m) { return CountOn(m, "tahlos/state") >= 20; }));
  studio.Freeze();  // its connections stay open; nothing is read or acknowledged
  const Show& show = running.Finish();
  studio.Thaw();
  ASSERT_EQ(show.run.status, 0) << show.run.err;
  EXPECT_EQ(show.cues, ShowWithoutBroker().cues);
  EXPECT_EQ(show.states, ShowWithoutBroker().states);
  // Its queue filled: the states not yet sent were passed over, said once.
  EXPECT_EQ(Count(show.run.err, "passed over"), 1u) << show.run.err;
}

// A loopback port that takes connections and never says a word.
class SilentListener {
 public:
  SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd_); }
  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

struct Refusal {
  const char* name;
  std::function<Env(const Broker&, const SilentListener&)> env;
  const char* says;
};

class ShowRefusedBroker : public ::testing::TestWithParam<Refusal> {};

TEST_P(ShowRefusedBroker, StopsBeforeTheShowInOneLineWithoutThePassword) {
  Broker studio(Broker::Role::kStudio);
  SilentListener silent;
  const Show show = PlayShow(GetParam().env(studio, silent));
  EXPECT_EQ(show.run.status, 1);
  EXPECT_EQ(std::count(show.run.err.begin(), show.run.err.end(), '\n'), 1) << show.run.err;
  EXPECT_EQ(show.run.err.rfind("TAHLOS_MQTT", 0), 0u) << show.run.err;
  EXPECT_NE(show.run.err.find(GetParam().says), std::string::npos) << show.run.err;
  EXPECT_EQ(show.run.err.find("wrong-one"), std::string::npos) << show.run.err;
  EXPECT_EQ(show.run.err.find(kShowPassword), std::string::npos) << show.run.err;
  EXPECT_EQ(show.cues, "") << "the show began";
}

std::string At(uint16_t port, const std::string& user = "") {
  return "mqtt://" + user + "127.0.0.1:" + std::to_string(port) + "/tahlos";
}

INSTANTIATE_TEST_SUITE_P(
    Start, ShowRefusedBroker,
    ::testing::Values(
        Refusal{"NoBroker", [](const Broker&, const SilentListener&) { return Env{{"TAHLOS_MQTT", At(FreeLoopbackPort())}}; },
                "Connection refused"},
        Refusal{"WrongPassword",
                [](const Broker& b, const SilentListener&) { return Env{{"TAHLOS_MQTT", At(b.port(), "tahlos:wrong-one@")}}; },
                "not authorised"},
        Refusal{"UnknownUser",
                [](const Broker& b, const SilentListener&) { return Env{{"TAHLOS_MQTT", At(b.port(), "stranger:wrong-one@")}}; },
                "not authorised"},
        Refusal{"WrongPasswordInItsFile",
                [](const Broker& b, const SilentListener&) {
                  const std::string file = MakeTempDir() + "/password";
                  WriteWholeFile(file, "wrong-one\n");
                  return Env{{"TAHLOS_MQTT", At(b.port(), "tahlos@")}, {"TAHLOS_MQTT_PASSWORD_FILE", file}};
                },
                "not authorised"},
        Refusal{"PasswordTwice",
                [](const Broker& b, const SilentListener&) {
                  return Env{{"TAHLOS_MQTT", At(b.port(), "tahlos:wrong-one@")}, {"TAHLOS_MQTT_PASSWORD_FILE", "/dev/null"}};
                },
                "in one place"},
        Refusal{"NoAnswer", [](const Broker&, const SilentListener& s) { return Env{{"TAHLOS_MQTT", At(s.port())}}; },
                "no answer within"},
        Refusal{"NoTopic", [](const Broker& b, const SilentListener&) {
                  return Env{{"TAHLOS_MQTT", "mqtt://tahlos:wrong-one@127.0.0.1:" + std::to_string(b.port())}};
                },
                "no topic"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// mqtts:// checks the broker's certificate against the system's authorities:
// a broker with a certificate of its own making is refused before the show.
TEST(ShowOnBroker, ATlsBrokerWithAnUnknownCertificateIsOneLineAtStart) {
  const std::string dir = MakeTempDir();
  RunOptions openssl;
  openssl.args = {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/key.pem", "-out",
                  dir + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1"};
  ASSERT_EQ(RunProgram("/usr/bin/openssl", openssl).status, 0);
  const uint16_t port = FreeLoopbackPort();
  WriteWholeFile(dir + "/tls.conf", "listener " + std::to_string(port) + " 127.0.0.1\ncertfile " + dir +
                                        "/cert.pem\nkeyfile " + dir + "/key.pem\nallow_anonymous true\n");
  chmod(dir.c_str(), 0755);
  chmod((dir + "/key.pem").c_str(), 0644);
  RunOptions broker;
  broker.args = {"-c", dir + "/tls.conf"};
  const int pid = StartProgram("/usr/sbin/mosquitto", broker);
  for (int i = 0; i < 500 && !Accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Show show = PlayShow({{"TAHLOS_MQTT", "mqtts://127.0.0.1:" + std::to_string(port) + "/tahlos"}});
  kill(pid, SIGTERM);
  WaitProgram(pid);
  EXPECT_EQ(show.run.status, 1);
  EXPECT_EQ(std::count(show.run.err.begin(), show.run.err.end(), '\n'), 1) << show.run.err;
  EXPECT_NE(show.run.err.find("TLS"), std::string::npos) << show.run.err;
  EXPECT_EQ(show.cues, "") << "the show began";
}

}  // namespace
}  // namespace tahlos::test
