#include "web/web_server.h"

#include <pthread.h>
#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "state/wire.h"
#include "web/pages.h"

namespace tahlos {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Message = std::shared_ptr<const std::string>;

// The limits for a hall's network.
constexpr size_t kHeaderLimit = 8 * 1024;            // request line and headers
// To send a whole request, and so also the longest a connection may stay
// idle between requests.
constexpr auto kHeaderTimeout = std::chrono::seconds(5);
constexpr auto kWriteTimeout = std::chrono::seconds(20);   // for one write to be taken
constexpr size_t kQueueLimit = 64;                   // stream messages a client may be behind
constexpr int kSendBuffer = 16 * 1024;               // the kernel's, per connection
constexpr auto kHeartbeat = std::chrono::seconds(15);      // a comment line keeps idle streams open
constexpr auto kAcceptPause = std::chrono::milliseconds(100);  // when no descriptor is left
constexpr auto kLastWords = std::chrono::milliseconds(500);   // at the end, for the last states to go out
// Event loops, a thread each; a connection lives on one of them all its life,
// so that fanning a change out to thousands of streams takes half the time.
constexpr size_t kLoops = 2;
constexpr const char* kThreadName = "tahlos-web";  // as top -H and /proc show the loops' threads

// Everything from this server only, but a page whose address names a broker
// (?mqtt=wss://...) opens a WebSocket to it: connect-src lets WebSockets go
// anywhere, as the broker is the viewer's choice; scripts, styles and images
// still come from here alone.
constexpr const char* kContentPolicy = "default-src 'self'; connect-src 'self' ws: wss:";

// Every response's headers beside its own.
void CommonHeaders(http::response_header<>& h, std::string_view type, std::string_view cache) {
  h.set(http::field::content_type, std::string(type));
  h.set(http::field::cache_control, std::string(cache));
  h.set("X-Content-Type-Options", "nosniff");
  h.set("Content-Security-Policy", kContentPolicy);
  h.set("Referrer-Policy", "no-referrer");
}

// Raises the soft limit of open descriptors to the hard one, for many clients.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::string EventFrame(std::string_view event, uint64_t seq, std::string_view data) {
  std::string frame;
  frame.reserve(data.size() + 48);
  frame.append("event: ").append(event).append("\nid: ").append(std::to_string(seq)).append("\ndata: ");
  frame.append(data).append("\n\n");
  return frame;
}

class Session;

}  // namespace

// One event loop and the streams whose connections live on it; touched on
// its own thread only.
struct Loop {
  net::io_context io{1};
  std::list<std::weak_ptr<Session>> streams;
  net::steady_timer heartbeat{io};
  net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
  std::thread thread;
  // Each stream's next message: the patch of seq, or the snapshot for a stream behind.
  void Fan(const Message& patch, const Message& snapshot, uint64_t seq);
  void Beat();
};

class WebServer::Impl {
 public:
  Impl(WebConfig config, std::string& why);
  ~Impl();
  void Publish(uint32_t ms, ShowState state);
  // The latest state: its seq, the line, and the stream's message of it.
  struct Latest {
    uint64_t seq = 0;
    std::string snapshot;
    Message frame;
  };
  Latest Current() const {
    std::lock_guard lock(latest_mutex_);
    return latest_;
  }

  bool listening = false;
  uint16_t port = 0;
  PageTable pages;
  size_t max_clients;
  std::atomic<size_t> clients{0};  // before the loops: the sessions their handlers hold count down
  std::atomic<size_t> unsent{0};   // messages queued to stream clients and not yet written
  std::array<Loop, kLoops> loops;  // the first also encodes, the last accepts

 private:
  void Accept();
  WireEncoder encoder_;  // on the first loop
  mutable std::mutex latest_mutex_;
  Latest latest_;
  size_t next_loop_ = 0;
  // On the last loop: the loops go in reverse order, so a pending accept,
  // which holds a socket of the loop it was for, goes while every loop is there.
  tcp::acceptor acceptor_{loops.back().io};
  net::steady_timer pause_{loops.back().io};
};

namespace {

// One connection: requests answered one after the other until it closes,
// or, once it asks for /events, the stream.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, WebServer::Impl& server, Loop& loop)
      : stream_(std::move(socket)), server_(server), loop_(loop) {}
  ~Session() { --server_.clients; }

  void Start() { ReadRequest(); }
  // A message of the stream; a client too far behind is dropped.
  void Deliver(const Message& message, uint64_t seq);
  uint64_t Seq() const { return seq_; }

 private:
  void ReadRequest();
  void OnRequest(beast::error_code ec);
  void Answer(const http::request<http::empty_body>& req);
  void Reply(http::status status, std::string_view type, std::string body, bool head, bool keep_alive);
  void StartStream();
  void WriteNext();
  void Drain();
  void Close();

  beast::tcp_stream stream_;
  WebServer::Impl& server_;
  Loop& loop_;
  beast::flat_buffer buffer_{kHeaderLimit + 1024};
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::shared_ptr<http::response<http::string_body>> response_;
  std::deque<Message> queue_;
  bool writing_ = false;
  bool streaming_ = false;
  bool closed_ = false;
  uint64_t seq_ = 0;  // the last state the stream has sent
  char drained_[256];
};

void Session::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  parser_->body_limit(0);
  stream_.expires_after(kHeaderTimeout);
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code e, size_t) {
    self->OnRequest(e);
  });
}

void Session::OnRequest(beast::error_code ec) {
  if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
      ec == net::error::connection_reset || ec == net::error::eof) {
    return Close();
  }
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    return Reply(http::status::request_header_fields_too_large, "text/plain; charset=utf-8", "Too large\n", false,
                 false);
  }
  if (ec) return Reply(http::status::bad_request, "text/plain; charset=utf-8", "Bad request\n", false, false);
  Answer(parser_->get());
}

void Session::Answer(const http::request<http::empty_body>& req) {
  const bool head = req.method() == http::verb::head;
  if (req.method() != http::verb::get && !head) {
    return Reply(http::status::method_not_allowed, "text/plain; charset=utf-8", "Only GET and HEAD\n", false, false);
  }
  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  const bool keep = req.keep_alive();
  if (path == "/events" && !head) return StartStream();
  if (path == "/events") return Reply(http::status::ok, "text/event-stream; charset=utf-8", "", true, keep);
  if (path == "/state") {
    std::string snapshot = server_.Current().snapshot;
    if (snapshot.empty()) {
      return Reply(http::status::service_unavailable, "text/plain; charset=utf-8", "No state yet\n", head, keep);
    }
    return Reply(http::status::ok, "application/json; charset=utf-8", std::move(snapshot), head, keep);
  }
  if (const Page* page = server_.pages.Find(path)) return Reply(http::status::ok, page->type, page->body, head, keep);
  Reply(http::status::not_found, "text/plain; charset=utf-8", "Not found\n", head, keep);
}

void Session::Reply(http::status status, std::string_view type, std::string body, bool head, bool keep_alive) {
  response_ = std::make_shared<http::response<http::string_body>>(status, 11);
  const bool live = type.starts_with("application/json") || type.starts_with("text/event-stream");
  CommonHeaders(response_->base(), type, live ? "no-cache, no-store" : "no-cache");
  if (status == http::status::method_not_allowed) response_->set(http::field::allow, "GET, HEAD");
  response_->keep_alive(keep_alive);
  response_->content_length(body.size());
  if (!head) response_->body() = std::move(body);
  stream_.expires_after(kWriteTimeout);
  http::async_write(stream_, *response_, [self = shared_from_this(), keep_alive](beast::error_code ec, size_t) {
    self->response_.reset();
    if (ec || !keep_alive) return self->Close();
    self->ReadRequest();
  });
}

void Session::StartStream() {
  streaming_ = true;
  http::response_header<> h;
  h.version(11);
  h.result(http::status::ok);
  CommonHeaders(h, "text/event-stream; charset=utf-8", "no-cache, no-store");
  h.set(http::field::connection, "close");
  std::ostringstream text;
  text << h;
  queue_.push_back(std::make_shared<const std::string>(text.str() + "retry: 1000\n\n"));
  loop_.streams.push_back(weak_from_this());
  const WebServer::Impl::Latest latest = server_.Current();
  if (latest.frame) {
    queue_.push_back(latest.frame);
    seq_ = latest.seq;
  }
  server_.unsent += queue_.size();
  WriteNext();
  Drain();
}

void Session::Deliver(const Message& message, uint64_t seq) {
  if (closed_) return;
  if (queue_.size() >= kQueueLimit) return Close();
  queue_.push_back(message);
  ++server_.unsent;
  seq_ = seq;
  if (!writing_) WriteNext();
}

void Session::WriteNext() {
  if (closed_ || queue_.empty()) return;
  writing_ = true;
  stream_.expires_after(kWriteTimeout);
  net::async_write(stream_, net::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
    self->writing_ = false;
    self->queue_.pop_front();
    --self->server_.unsent;
    if (ec) return self->Close();
    self->WriteNext();
  });
}

// What a stream's client sends is read and thrown away, so that its going is seen.
void Session::Drain() {
  stream_.socket().async_read_some(net::buffer(drained_), [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) return self->Close();
    self->Drain();
  });
}

void Session::Close() {
  if (closed_) return;
  closed_ = true;
  // The message being written stays until its write completes.
  const size_t kept = writing_ ? 1 : 0;
  server_.unsent -= queue_.size() - kept;
  queue_.resize(kept);
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
}

}  // namespace

WebServer::Impl::Impl(WebConfig config, std::string& why)
    : pages(config.pages_dir), max_clients(config.max_clients) {
  RaiseDescriptorLimit();
  beast::error_code ec;
  const net::ip::address address = net::ip::make_address(config.address, ec);
  const tcp::endpoint endpoint(address, config.port);
  if (!ec) acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    why = ec.message();
    return;
  }
  listening = true;
  port = acceptor_.local_endpoint().port();
  Accept();
  for (Loop& loop : loops) {
    loop.Beat();
    loop.thread = std::thread([&loop] {
      pthread_setname_np(pthread_self(), kThreadName);
      loop.io.run();
    });
  }
}

// The program ends: the streams get a moment to send what they hold.
WebServer::Impl::~Impl() {
  const auto until = std::chrono::steady_clock::now() + kLastWords;
  std::atomic<bool> published{false};
  net::post(loops[0].io, [this, &published] {
    // After the last fan-out the first loop posted to each loop.
    for (Loop& loop : loops) net::post(loop.io, [] {});
    published = true;
  });
  while ((!published || unsent > 0) && std::chrono::steady_clock::now() < until && listening)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (Loop& loop : loops) loop.io.stop();
  for (Loop& loop : loops)
    if (loop.thread.joinable()) loop.thread.join();
}

void WebServer::Impl::Accept() {
  Loop& loop = loops[next_loop_];
  acceptor_.async_accept(loop.io, [this, &loop](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // Out of descriptors: try again a little later rather than spin.
      pause_.expires_after(kAcceptPause);
      pause_.async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    if (clients.load() < max_clients) {
      ++clients;
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      // A small send buffer: a client that stops reading fills its queue soon, and memory stays bounded.
      socket.set_option(net::socket_base::send_buffer_size(kSendBuffer), ignored);
      auto session = std::make_shared<Session>(std::move(socket), *this, loop);
      net::post(loop.io, [session] { session->Start(); });
      next_loop_ = (next_loop_ + 1) % kLoops;
    }
    Accept();
  });
}

void Loop::Beat() {
  heartbeat.expires_after(kHeartbeat);
  heartbeat.async_wait([this](beast::error_code ec) {
    if (ec) return;
    static const Message kComment = std::make_shared<const std::string>(":\n\n");
    for (auto it = streams.begin(); it != streams.end();) {
      if (auto s = it->lock()) {
        s->Deliver(kComment, s->Seq());
        ++it;
      } else {
        it = streams.erase(it);
      }
    }
    Beat();
  });
}

void Loop::Fan(const Message& patch, const Message& snapshot, uint64_t seq) {
  for (auto it = streams.begin(); it != streams.end();) {
    if (auto s = it->lock()) {
      // A stream that began with this state's snapshot has it already.
      if (s->Seq() < seq) s->Deliver(patch && s->Seq() + 1 == seq ? patch : snapshot, seq);
      ++it;
    } else {
      it = streams.erase(it);
    }
  }
}

void WebServer::Impl::Publish(uint32_t ms, ShowState state) {
  WireEncoder::Update u = encoder_.Encode(ms, state);
  const Message frame = std::make_shared<const std::string>(EventFrame("state", u.seq, u.snapshot));
  const Message patch = u.patch.empty() ? nullptr : std::make_shared<const std::string>(EventFrame("patch", u.seq, u.patch));
  {
    std::lock_guard lock(latest_mutex_);
    latest_ = {u.seq, std::move(u.snapshot), frame};
  }
  for (Loop& loop : loops) net::post(loop.io, [&loop, patch, frame, seq = u.seq] { loop.Fan(patch, frame, seq); });
}

WebServer::WebServer(WebConfig config, std::string& why) : impl_(std::make_unique<Impl>(std::move(config), why)) {}
WebServer::~WebServer() = default;
bool WebServer::Listening() const { return impl_->listening; }
uint16_t WebServer::Port() const { return impl_->port; }
bool WebServer::PagesInstalled() const { return impl_->pages.Installed(); }

void WebServer::Publish(uint32_t ms, const ShowState& state) {
  net::post(impl_->loops[0].io, [impl = impl_.get(), ms, state] { impl->Publish(ms, state); });
}

}  // namespace tahlos
