// The web server beside the show (TAHLOS_WEB): the pages from a fixed table
// (pages.h), the current state at /state and the live stream at /events
// (Server-Sent Events: the snapshot when a client connects, then each
// change as a patch; state/wire.h). One Asio event loop on a thread of its
// own serves every client; nothing of it ever makes the show wait. Only GET
// and HEAD are answered; the limits of a hall's network are in the .cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "state/show_state.h"

namespace tahlos {

struct WebConfig {
  std::string address;  // an IP address as written
  uint16_t port = 0;    // 0: any free one
  size_t max_clients = 10000;
  std::string pages_dir;
};

class WebServer {
 public:
  // Listens at once; on failure why says so and Listening() is false.
  WebServer(WebConfig config, std::string& why);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  bool Listening() const;
  uint16_t Port() const;  // the port it listens on
  bool PagesInstalled() const;
  // Hands a new state to the server's thread; returns at once.
  void Publish(uint32_t ms, const ShowState& state);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tahlos
