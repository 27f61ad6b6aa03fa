// The web server of a real seeded headless show, over real sockets on
// 127.0.0.1: what each path answers with, every response's headers, and
// requests a hall's network may bring (bad bytes, paths that try to leave
// the table, slow and abandoned clients, a client that never reads).
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"
#include "support/web_client.h"

namespace tahlos::test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// A pages folder with a file for each row of the table, each its own bytes.
std::string FixturePages() {
  const std::string dir = MakeTempDir() + "/web";
  std::filesystem::create_directories(dir);
  for (const char* name : {"board.html", "overlay.html", "card.html", "tahlos.js", "tahlos.css", "favicon.svg"})
    WriteWholeFile(dir + "/" + name, std::string("contents of ") + name + "\n");
  // This file lies in the pages folder but has no row in the table, so a server that handed out
  // whatever the folder holds would be caught.
  WriteWholeFile(dir + "/secret.txt", "not in the table\n");
  return dir;
}

// Applied to errors as well as pages, since the headers must not depend on the status. The ASSERT
// on content-type leaves this function early, which keeps the next line from dereferencing an
// empty optional; the calling test carries on.
void ExpectCommonHeaders(const Response& r, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
  EXPECT_EQ(r.Header("content-security-policy"), "default-src 'self'; connect-src 'self' ws: wss:");
  EXPECT_FALSE(r.Header("server")) << "no server name or version";
  ASSERT_TRUE(r.Header("content-type"));
  EXPECT_NE(r.Header("content-type")->find("charset=utf-8"), std::string::npos) << *r.Header("content-type");
  EXPECT_TRUE(r.Header("cache-control"));
}

WebShowOptions WithPages() {
  WebShowOptions o;
  o.pages = FixturePages();
  return o;
}

// All tests of this fixture share one running program, started before the first and stopped after
// the last. What one test does to the server is therefore still felt by the next, and none of them
// may end the show.
class Web : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { show_ = new WebShow(WithPages()); }
  static void TearDownTestSuite() {
    delete show_;
    show_ = nullptr;
  }
  static uint16_t Port() { return show_->port(); }
  static WebShow* show_;
};
WebShow* Web::show_ = nullptr;

TEST_F(Web, ServesTheTableAndNothingElse) {
  struct Case {
    std::string method, target;
    int status;
    std::string type;  // the Content-Type's start
    std::string body;  // "" = not checked
  };
  // Get puts each target into the request line unchanged, so dot segments and percent escapes
  // reach the server as written, where a browser might tidy them first. The method is judged
  // before the path: OPTIONS on "*" gets 405 while GET on "*" gets 404.
  const Case cases[] = {
      {"GET", "/", 200, "text/html", "contents of board.html\n"},
      {"GET", "/?lang=en", 200, "text/html", "contents of board.html\n"},
      {"GET", "/overlay", 200, "text/html", "contents of overlay.html\n"},
      {"GET", "/card", 200, "text/html", "contents of card.html\n"},
      {"GET", "/tahlos.js", 200, "text/javascript", "contents of tahlos.js\n"},
      {"GET", "/tahlos.css", 200, "text/css", "contents of tahlos.css\n"},
      {"GET", "/favicon.svg", 200, "image/svg+xml", "contents of favicon.svg\n"},
      {"HEAD", "/card", 200, "text/html", ""},
      {"GET", "/board.html", 404, "text/plain", ""},
      {"GET", "/secret.txt", 404, "text/plain", ""},
      {"GET", "/web/secret.txt", 404, "text/plain", ""},
      {"GET", "/../secret.txt", 404, "text/plain", ""},
      {"GET", "/%2e%2e/secret.txt", 404, "text/plain", ""},
      {"GET", "/%2E%2E%2Fsecret.txt", 404, "text/plain", ""},
      {"GET", "/..%2f..%2fetc%2fpasswd", 404, "text/plain", ""},
      {"GET", "//etc/passwd", 404, "text/plain", ""},
      {"GET", "/card/", 404, "text/plain", ""},
      {"GET", "/card%00.html", 404, "text/plain", ""},
      {"GET", "http://127.0.0.1/etc/passwd", 404, "text/plain", ""},
      {"GET", "*", 404, "text/plain", ""},
      {"POST", "/", 405, "text/plain", ""},
      {"PUT", "/state", 405, "text/plain", ""},
      {"DELETE", "/events", 405, "text/plain", ""},
      {"OPTIONS", "*", 405, "text/plain", ""},
      {"PATCH", "/", 405, "text/plain", ""},
  };
  for (const Case& c : cases) {
    const std::string what = c.method + " " + c.target;
    const Response r = Get(Port(), c.target, c.method);
    EXPECT_EQ(r.status, c.status) << what;
    ExpectCommonHeaders(r, what);
    // Only the start is compared, as a charset follows the type. A missing header becomes an empty
    // string and fails the comparison without a crash.
    EXPECT_EQ(r.Header("content-type").value_or("").rfind(c.type, 0), 0u) << what;
    if (!c.body.empty()) { EXPECT_EQ(r.body, c.body) << what; }
    if (c.method == "HEAD") { EXPECT_EQ(r.body, "") << what; }
    if (c.status == 405) { EXPECT_EQ(r.Header("allow"), "GET, HEAD") << what; }
    if (c.status == 404) { EXPECT_EQ(r.body, "Not found\n") << what << ": nothing of a file"; }
  }
}

TEST_F(Web, StateIsTheLatestSnapshotAndNeverCached) {
  Response r = Get(Port(), "/state");
  // Before the show's first state: "not yet", then the state (a bounded wait).
  for (int i = 0; i < 200 && r.status == 503; ++i) {
    // The early 503 answers must carry the common headers too.
    ExpectCommonHeaders(r, "/state before the first state");
    std::this_thread::sleep_for(milliseconds(10));
    r = Get(Port(), "/state");
  }
  // Still fails if 200 tries, 10 ms apart, brought no state.
  ASSERT_EQ(r.status, 200);
  ExpectCommonHeaders(r, "/state");
  EXPECT_EQ(r.Header("content-type"), "application/json; charset=utf-8");
  EXPECT_NE(r.Header("cache-control")->find("no-cache"), std::string::npos);
  const json state = json::parse(r.body);
  // The show goes on while this runs, so the number may already be past 1 and only its lower bound
  // can be checked.
  EXPECT_GE(state["seq"].get<int>(), 1);
  EXPECT_TRUE(state.contains("called") && state.contains("money") && state.contains("figures")) << r.body;
}

TEST_F(Web, MalformedRequestsGet400AndNothingElse) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // Requests holding NUL bytes are built with an explicit length, because a string made from a
  // bare literal would stop at the first NUL; the length must be counted again if the text
  // changes. In the last row the one header line takes 200 + 2 + 8000 = 8202 bytes, which is over
  // 8192 by itself.
  const Case cases[] = {
      {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03garbage\r\n\r\n", 22), 400},
      {"words", "HELLO THERE\r\n\r\n", 400},
      {"no version", "GET /\r\n\r\n", 400},
      {"bad version", "GET / HTTP/9.9\r\n\r\n", 400},
      {"NUL in the path", std::string("GET /card\0.html HTTP/1.1\r\nHost: x\r\n\r\n", 37), 400},
      {"NUL in a header", std::string("GET / HTTP/1.1\r\nHost: x\0y\r\n\r\n", 29), 400},
      {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"a body on GET", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 400},
      {"very long URL", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431},
      {"headers over 8 KB", "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(200, 'X') + ": " + std::string(8000, 'y') +
                                "\r\n\r\n", 431},
  };
  for (const Case& c : cases) {
    const Response r = Exchange(Port(), c.request);
    EXPECT_EQ(r.status, c.status) << c.what;
    // None of these requests asks for the connection to be closed, so the close is the server's
    // own decision.
    EXPECT_TRUE(r.closed) << c.what << ": the connection ends after the answer";
    ExpectCommonHeaders(r, c.what);
    // Exchange keeps all that follows the head, so an exact match also rules out a second answer,
    // for instance to the "hello" sent after the GET.
    EXPECT_EQ(r.body, c.status == 400 ? "Bad request\n" : "Too large\n") << c.what << ": one answer, nothing after it";
  }
  EXPECT_EQ(Get(Port(), "/").status, 200) << "the server goes on serving";
}

TEST_F(Web, ARequestSentByteByByteIsCutOff) {
  const int fd = Connect(Port());
  ASSERT_GE(fd, 0);
  // One byte is all that is ever sent; the rest of the test only waits.
  ASSERT_TRUE(SendAll(fd, "G"));
  bool closed = false;
  // The next byte would come 10 s later: by then the server has closed.
  const std::string got = ReadUntilClosed(fd, milliseconds(10000), &closed);
  // With no bytes coming back, the read ends either by the server's close or after 10 s of quiet,
  // and only the close sets this flag.
  EXPECT_TRUE(closed) << "still open 10 s after the first byte";
  EXPECT_EQ(got, "") << "no answer to half a request";
  close(fd);
}

TEST_F(Web, ThousandsOfAbandonedConnectionsLeaveItServing) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // The soft limit can be raised only as far as the hard one without privileges. This changes the
  // test process alone, as the program was started earlier and keeps its own limit.
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
  setrlimit(RLIMIT_NOFILE, &limit);
  // 5200 leaves some room beyond the 5000 sockets for descriptors the process already holds and
  // for the request made while they are open.
  ASSERT_GE(limit.rlim_cur, 5200u) << "too few descriptors for the test";
  std::vector<int> fds;
  for (int i = 0; i < 5000; ++i) {
    const int fd = Connect(Port());
    if (fd >= 0) fds.push_back(fd);
  }
  // Failed connections are left out of the list, so they show up here as a short count.
  EXPECT_EQ(fds.size(), 5000u);
  EXPECT_EQ(Get(Port(), "/state").status, 200) << "answers with 5000 idle connections open";
  for (int fd : fds) close(fd);
  // Asked straight after the closes, with no pause for the server to clear them away.
  EXPECT_EQ(Get(Port(), "/").status, 200) << "answers after they are abandoned";
}

// The stream's messages as (event, id, data).
struct Event {
  std::string event;
  uint64_t id;
  std::string data;
};
// Splits a raw event stream into messages, each ended by an empty line. "event: patch\nid:
// 7\ndata: {}\n\n" becomes ("patch", 7, "{}"). A message cut off at the end has no empty line
// after it and is left out, which matters for a client dropped in the middle of one.
std::vector<Event> Events(const std::string& stream) {
  std::vector<Event> events;
  size_t at = stream.find("\r\n\r\n");
  // Steps over the response head; text without one is read from its start.
  at = at == std::string::npos ? 0 : at + 4;
  for (size_t end; (end = stream.find("\n\n", at)) != std::string::npos; at = end + 2) {
    Event e{"", 0, ""};
    std::istringstream lines(stream.substr(at, end - at));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("event: ", 0) == 0) e.event = line.substr(7);
      if (line.rfind("id: ", 0) == 0) e.id = std::stoull(line.substr(4));
      if (line.rfind("data: ", 0) == 0) e.data = line.substr(6);
    }
    // Blocks that name no event, such as comment lines, are not messages and are skipped.
    if (!e.event.empty()) events.push_back(e);
  }
  return events;
}

TEST(WebStream, FollowsAWholeShowAndDropsAClientThatNeverReads) {
  WebShowOptions o;
  o.tickets = 20;
  o.seed = 3;
  o.rate = 50;
  // This test needs a show of its own because it follows it until the program exits.
  WebShow show(o);
  const int reader = Connect(show.port());
  // The small receive buffer makes unread data back up towards the server early, rather than
  // collect in this process's kernel buffers.
  const int sleeper = Connect(show.port(), 1024);
  ASSERT_GE(reader, 0);
  ASSERT_GE(sleeper, 0);
  const std::string request = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(SendAll(reader, request) && SendAll(sleeper, request));
  bool closed = false;
  // Only the reader is drained here. The sleeper stays unread until the show is over, which is
  // what should get it dropped.
  const std::string stream = ReadUntilClosed(reader, milliseconds(30000), &closed);
  // The program must have exited before its state file is read below, or the last lines could be
  // missing.
  EXPECT_EQ(show.Wait(), 0);
  EXPECT_TRUE(closed) << "the stream ends with the show";
  EXPECT_EQ(stream.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(stream.find("Content-Type: text/event-stream; charset=utf-8\r\n"), std::string::npos);

  // Snapshot, then patches that rebuild every state of TAHLOS_STATE.
  std::vector<json> lines;
  std::istringstream in(ReadWholeFile(show.dir() + "/state.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  const std::vector<Event> events = Events(stream);
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.front().event, "state");
  // The snapshot holds whatever state was current when the reader joined, so it need not be the
  // first one. This is why the states below are found by id and not by position in the stream.
  json state = json::parse(events.front().data);
  for (size_t i = 1; i < events.size(); ++i) {
    ASSERT_EQ(events[i].event, "patch");
    ASSERT_EQ(events[i].id, events[i - 1].id + 1) << "no gap";
    const json message = json::parse(events[i].data);
    state = state.patch(message["patch"]);
    // The message carries seq and ms beside the patch, so they are copied in before the whole
    // state is compared.
    state["seq"] = message["seq"];
    state["ms"] = message["ms"];
    // Ids count from 1 and lines from 0, so id 7 is checked against lines[6]. Each patch builds on
    // the state before it, so the first mismatch stops the test instead of failing every later
    // one.
    ASSERT_EQ(state, lines.at(events[i].id - 1)) << "seq " << events[i].id;
  }
  EXPECT_EQ(events.back().id, lines.size()) << "the show's last state reached the reader";

  // The one that never read was dropped: what it holds ends with a close.
  const std::string held = ReadUntilClosed(sleeper, milliseconds(2000), &closed);
  EXPECT_TRUE(closed);
  // Only complete messages are counted, and having fewer than the reader shows that the sleeper
  // did not receive the whole stream.
  EXPECT_LT(Events(held).size(), events.size()) << "dropped before the end";
  close(reader);
  close(sleeper);
}

}  // namespace
}  // namespace tahlos::test
