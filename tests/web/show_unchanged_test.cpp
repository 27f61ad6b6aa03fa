// The show is the same with the web server on: a seeded headless show names
// the same cues at the same times and ends on the same picture with
// TAHLOS_WEB off, on, and on with a thousand stream clients connected.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/subprocess.h"
#include "web/client.h"

namespace tahlos::test {
namespace {

struct Ending {
  std::string cues, picture;
};

constexpr int kTickets = 3;
constexpr uint64_t kSeed = 21;

Ending WithoutWeb() {
  const std::string dir = MakeTempDir();
  RunOptions run;
  run.args = {std::to_string(kTickets), dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", std::to_string(kSeed)},
             {"TAHLOS_JOURNAL", "off"}, {"TAHLOS_CUELOG", dir + "/cues.txt"}, {"TAHLOS_SHOTS", dir}};
  EXPECT_EQ(RunProgram(TahlosBinary(), run).status, 0);
  return {ReadWholeFile(dir + "/cues.txt"), ReadWholeFile(dir + "/exit.png")};
}

Ending WithWeb(int clients) {
  WebShowOptions o;
  o.tickets = kTickets;
  o.seed = kSeed;
  o.rate = clients > 0 ? std::optional(40) : std::nullopt;
  WebShow show(o);
  std::vector<int> fds;
  for (int i = 0; i < clients; ++i) {
    const int fd = Connect(show.port());
    if (fd >= 0 && SendAll(fd, "GET /events HTTP/1.1\r\nHost: x\r\n\r\n")) fds.push_back(fd);
  }
  EXPECT_EQ(fds.size(), static_cast<size_t>(clients));
  // Read every stream as it comes, until the show has ended them all.
  size_t ended = 0;
  std::vector<bool> open(fds.size(), true);
  for (int round = 0; round < 4000 && ended < fds.size(); ++round) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!open[i]) continue;
      bool closed = false;
      ReadUntilClosed(fds[i], std::chrono::milliseconds(0), &closed);
      if (closed) {
        open[i] = false;
        ++ended;
        close(fds[i]);
      }
    }
    usleep(5000);
  }
  EXPECT_EQ(ended, fds.size()) << "every stream ends with the show";
  EXPECT_EQ(show.Wait(), 0);
  return {ReadWholeFile(show.dir() + "/cues.txt"), ReadWholeFile(show.dir() + "/exit.png")};
}

TEST(ShowWithWeb, IsTheSameShow) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
  setrlimit(RLIMIT_NOFILE, &limit);
  const Ending off = WithoutWeb();
  ASSERT_GT(off.cues.size(), 1000u);
  ASSERT_FALSE(off.picture.empty());
  for (const int clients : {0, 1000}) {
    const Ending on = WithWeb(clients);
    EXPECT_EQ(on.cues, off.cues) << clients << " clients";
    EXPECT_EQ(on.picture, off.picture) << clients << " clients";
  }
}

}  // namespace
}  // namespace tahlos::test
