// The web server beside a show in a real window (Xvfb): the stream follows
// the show as its frames are presented, and when the window closes the
// stream has brought every state of TAHLOS_STATE, in order, patch by patch.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/web_client.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;
using nlohmann::json;

// The stream's data lines, in order.
std::vector<json> StreamData(const std::string& stream) {
  std::vector<json> data;
  std::istringstream lines(stream);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("data: ", 0) == 0) data.push_back(json::parse(line.substr(6)));
  return data;
}

TEST(WebInWindow, TheStreamFollowsThePresentedShow) {
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  if (const std::string why = x.Start(dir + "/xvfb.log"); !why.empty()) GTEST_SKIP() << "no X server: " << why;
  x.UseForChildren();
  const uint16_t port = tahlos::test::FreePort();
  const std::string state = dir + "/state.jsonl", err = dir + "/stderr.txt";
  Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", "4", dir + "/tickets.bin", "init"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_OPERATOR=auto", "TAHLOS_SCALE=1", "TAHLOS_CLOCK_RATE=16",
                    "TAHLOS_SOUND=off", "TAHLOS_JOURNAL=off", "TAHLOS_STATE=" + state,
                    "TAHLOS_WEB=127.0.0.1:" + std::to_string(port)},
                   err));
  ASSERT_TRUE(show.Started());
  ASSERT_FALSE(FindWindow("Tahlos", 30).empty()) << ReadAll(err);
  const int fd = tahlos::test::Connect(port);
  ASSERT_GE(fd, 0) << ReadAll(err);
  ASSERT_TRUE(tahlos::test::SendAll(fd, "GET /events HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string stream;
  // Live while the window runs: the draws' states come as frames show them.
  ASSERT_TRUE(WaitFor([&] {
    stream += tahlos::test::ReadUntilClosed(fd, std::chrono::milliseconds(50));
    return StreamData(stream).size() > 30;
  }, 60)) << "the stream stood still; the program said: " << ReadAll(err);
  kill(show.pid(), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return show.Exited(); }, 20));
  bool closed = false;
  stream += tahlos::test::ReadUntilClosed(fd, std::chrono::milliseconds(3000), &closed);
  close(fd);
  EXPECT_TRUE(closed);

  std::vector<json> lines;
  for (const std::string& line : Lines(ReadAll(state))) lines.push_back(json::parse(line));
  const std::vector<json> data = StreamData(stream);
  ASSERT_GT(data.size(), 30u);
  json now = data.front();
  for (size_t i = 1; i < data.size(); ++i) {
    ASSERT_EQ(data[i]["seq"], now["seq"].get<int>() + 1) << "no gap";
    now = now.patch(data[i]["patch"]);
    now["seq"] = data[i]["seq"];
    now["ms"] = data[i]["ms"];
    ASSERT_EQ(now, lines.at(now["seq"].get<size_t>() - 1));
  }
  EXPECT_EQ(now["seq"], lines.size()) << "the last state went out as the window closed";
}

}  // namespace
