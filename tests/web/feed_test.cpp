// The server in the test process: a state reaches the pages only once the
// screen shows it; the addresses said to players; the most connections it
// holds; a port it cannot have.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "state/shown_states.h"
#include "support/subprocess.h"
#include "web/addresses.h"
#include "support/web_client.h"
#include "web/web_server.h"

namespace tahlos::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

std::unique_ptr<WebServer> Serve(size_t max_clients = 100) {
  std::string why;
  auto server = std::make_unique<WebServer>(WebConfig{"127.0.0.1", 0, max_clients, MakeTempDir() + "/none"}, why);
  EXPECT_TRUE(server->Listening()) << why;
  return server;
}

// The seq of /state, 0 while it has none.
int StateSeq(uint16_t port) {
  const Response r = Get(port, "/state");
  return r.status == 200 ? json::parse(r.body)["seq"].get<int>() : 0;
}

// The seq of /state once the server's thread has taken what it was handed:
// polled until it is seq, for a bounded time.
int StateSeqReaching(uint16_t port, int seq) {
  int now = StateSeq(port);
  for (int i = 0; i < 200 && now != seq; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
    now = StateSeq(port);
  }
  return now;
}

// The seq of /state after the server's thread has had time to take anything
// it was handed (for what must not have reached it).
int StateSeqAfterAWhile(uint16_t port) {
  std::this_thread::sleep_for(milliseconds(100));
  return StateSeq(port);
}

TEST(ShownStates, AStateReachesThePagesOnlyOnceTheScreenShowsIt) {
  std::shared_ptr<WebServer> server = Serve();
  const uint16_t port = server->Port();
  ShownStates feed([server](uint32_t ms, const ShowState& state) { server->Publish(ms, state); });
  ShowState s;
  s.mode = Mode::Draw;
  feed.Changed(100, s);
  EXPECT_EQ(StateSeqAfterAWhile(port), 0) << "a state before any frame has shown it";
  feed.Presented(116);
  EXPECT_EQ(StateSeqReaching(port, 1), 1);
  s.called.push_back(42);
  feed.Changed(200, s);
  s.mode = Mode::Running;
  feed.Changed(210, s);
  EXPECT_EQ(StateSeqAfterAWhile(port), 1) << "a ball drawn but not yet shown";
  feed.Presented(216);
  EXPECT_EQ(StateSeqReaching(port, 3), 3) << "every state the frame shows, in order";
  const json now = json::parse(Get(port, "/state").body);
  EXPECT_EQ(now["called"], json::array({42}));
  EXPECT_EQ(now["ms"], 210);
}

TEST(WebServerLimits, HoldsAtMostItsClients) {
  auto server = Serve(3);
  const uint16_t port = server->Port();
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(Connect(port));
  ASSERT_EQ(Get(port, "/").status, 0) << "a fourth is closed unanswered";
  close(held.back());
  held.pop_back();
  int status = 0;
  // The server sees the close when its read ends: a bounded number of tries.
  for (int i = 0; i < 100 && status == 0; ++i) {
    status = Get(port, "/").status;
    if (status == 0) std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(status, 200) << "room again once one has gone";
  for (int fd : held) close(fd);
}

TEST(PlayerUrls, NameTheAddressesThePagesAreAt) {
  EXPECT_EQ(PlayerUrls("192.168.1.20", 8080), std::vector<std::string>{"http://192.168.1.20:8080/"});
  EXPECT_EQ(PlayerUrls("::1", 80), std::vector<std::string>{"http://[::1]:80/"});
  const std::vector<std::string> any = PlayerUrls("0.0.0.0", 8080);
  ASSERT_FALSE(any.empty());
  EXPECT_EQ(any.back(), "http://127.0.0.1:8080/") << "every interface, loopback last";
  for (const std::string& url : any) {
    EXPECT_EQ(url.find('['), std::string::npos) << url << ": IPv4 only for 0.0.0.0";
    EXPECT_TRUE(url.starts_with("http://") && url.ends_with(":8080/")) << url;
  }
}

TEST(WebSetting, APortInUseStopsBeforeTheShowAndAFreeOneIsSaid) {
  const std::string dir = MakeTempDir();
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  const uint16_t port = FreePort();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  struct Case {
    std::string web;
    int status;
    std::string err_start;
  };
  const Case cases[] = {
      {"127.0.0.1:" + std::to_string(port), 1,
       "TAHLOS_WEB: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use\n"},
      {"127.0.0.1:0", 3, "Players: http://127.0.0.1:"},
  };
  for (const Case& c : cases) {
    RunOptions run;
    run.args = {"1", dir + "/tickets.bin", "init"};
    run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_TIMEOUT_MS", "1"}, {"TAHLOS_JOURNAL", "off"},
               {"TAHLOS_WEB", c.web}};
    const RunResult r = RunProgram(TahlosBinary(), run);
    EXPECT_EQ(r.status, c.status) << c.web << ": " << r.err;
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    if (c.status == 1) {
      EXPECT_EQ(r.err, c.err_start) << "one line";
      EXPECT_EQ(r.out, "") << "before anything of the show";
    }
  }
  close(taken);
}

}  // namespace
}  // namespace tahlos::test
