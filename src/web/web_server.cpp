#include "web/web_server.h"

#include <sys/resource.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <sstream>
#include <thread>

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

// Every response's headers beside its own.
void CommonHeaders(http::response_header<>& h, std::string_view type, std::string_view cache) {
  h.set(http::field::content_type, std::string(type));
  h.set(http::field::cache_control, std::string(cache));
  h.set("X-Content-Type-Options", "nosniff");
  h.set("Content-Security-Policy", "default-src 'self'");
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

class WebServer::Impl {
 public:
  Impl(WebConfig config, std::string& why);
  ~Impl();
  void Publish(uint32_t ms, ShowState state);

  bool listening = false;
  uint16_t port = 0;
  PageTable pages;
  size_t max_clients;
  std::atomic<size_t> clients{0};  // before io: the sessions its handlers hold count down
  std::atomic<size_t> unsent{0};   // messages queued to stream clients and not yet written
  net::io_context io{1};

  // On the server's thread only.
  WireEncoder encoder;
  uint64_t seq = 0;
  std::string snapshot;       // the latest state, as /state gives it
  Message snapshot_frame;     // and as the stream's first message
  std::list<std::weak_ptr<Session>> streams;

 private:
  void Accept();
  void Beat();
  tcp::acceptor acceptor_{io};
  net::steady_timer pause_{io};
  net::steady_timer heartbeat_{io};
  net::executor_work_guard<net::io_context::executor_type> work_{io.get_executor()};
  std::thread thread_;
};

namespace {

// One connection: requests answered one after the other until it closes,
// or, once it asks for /events, the stream.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, WebServer::Impl& server) : stream_(std::move(socket)), server_(server) {}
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
    if (server_.snapshot.empty()) {
      return Reply(http::status::service_unavailable, "text/plain; charset=utf-8", "No state yet\n", head, keep);
    }
    return Reply(http::status::ok, "application/json; charset=utf-8", server_.snapshot, head, keep);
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
  server_.streams.push_back(weak_from_this());
  if (server_.snapshot_frame) {
    queue_.push_back(server_.snapshot_frame);
    seq_ = server_.seq;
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
  Beat();
  thread_ = std::thread([this] { io.run(); });
}

// The program ends: the streams get a moment to send what they hold.
WebServer::Impl::~Impl() {
  const auto until = std::chrono::steady_clock::now() + kLastWords;
  std::atomic<bool> published{false};
  net::post(io, [&published] { published = true; });
  while ((!published || unsent > 0) && std::chrono::steady_clock::now() < until && listening)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  io.stop();
  if (thread_.joinable()) thread_.join();
}

void WebServer::Impl::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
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
      std::make_shared<Session>(std::move(socket), *this)->Start();
    }
    Accept();
  });
}

void WebServer::Impl::Beat() {
  heartbeat_.expires_after(kHeartbeat);
  heartbeat_.async_wait([this](beast::error_code ec) {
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

void WebServer::Impl::Publish(uint32_t ms, ShowState state) {
  WireEncoder::Update u = encoder.Encode(ms, state);
  seq = u.seq;
  snapshot_frame = std::make_shared<const std::string>(EventFrame("state", u.seq, u.snapshot));
  snapshot = std::move(u.snapshot);
  const Message patch = u.patch.empty() ? nullptr : std::make_shared<const std::string>(EventFrame("patch", u.seq, u.patch));
  for (auto it = streams.begin(); it != streams.end();) {
    if (auto s = it->lock()) {
      s->Deliver(patch && s->Seq() + 1 == seq ? patch : snapshot_frame, seq);
      ++it;
    } else {
      it = streams.erase(it);
    }
  }
}

WebServer::WebServer(WebConfig config, std::string& why) : impl_(std::make_unique<Impl>(std::move(config), why)) {}
WebServer::~WebServer() = default;
bool WebServer::Listening() const { return impl_->listening; }
uint16_t WebServer::Port() const { return impl_->port; }
bool WebServer::PagesInstalled() const { return impl_->pages.Installed(); }

void WebServer::Publish(uint32_t ms, const ShowState& state) {
  net::post(impl_->io, [impl = impl_.get(), ms, state] { impl->Publish(ms, state); });
}

}  // namespace tahlos
