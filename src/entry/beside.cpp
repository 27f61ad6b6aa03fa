#include "entry/beside.h"

#include <iostream>
#include <memory>

#include "entry/losy.h"
#include "mqtt/broker_url.h"
#include "mqtt/publisher.h"
#include "mqtt/shown_feed.h"
#include "platform/host/host_base.h"
#include "platform/runtime/halt.h"
#include "platform/io/files.h"
#include "platform/runtime/settings.h"
#include "presenter/notices.h"
#include "presenter/operator_window.h"
#include "proof/card_proof.h"
#include "state/state_model.h"
#include "state/state_stream.h"
#include "web/addresses.h"
#include "web/pages.h"
#include "web/web_feed.h"

namespace tahlos {

namespace {

// The web server, listening before the show starts (a port it cannot have
// stops the program in one line), its addresses said on stderr and to the
// operator.
std::unique_ptr<WebFeed> MakeWebFeed(const Settings& settings) {
  const Endpoint& at = *settings.web;
  std::string why;
  auto server = std::make_unique<WebServer>(
      WebConfig{at.address, at.port, static_cast<size_t>(settings.web_clients), DefaultPagesDir()}, why);
  if (!server->Listening()) Fail("TAHLOS_WEB: cannot listen on " + at.address + ":" + std::to_string(at.port) + ": " + why);
  std::string notice = "Players:";
  for (const std::string& url : PlayerUrls(at.address, server->Port())) {
    std::cerr << "Players: " << url << '\n';
    notice += " " + url;
  }
  if (!server->PagesInstalled()) std::cerr << "TAHLOS_WEB: the pages are not installed; /state and /events serve\n";
  SideNotices().Set("web", notice);
  return std::make_unique<WebFeed>(std::move(server));
}

}  // namespace

void MakeBeside(HostBase& host, const Settings& settings) {
  if (settings.state.empty() && !settings.presenter && !settings.web && settings.mqtt.empty()) return;
  auto model = std::make_unique<StateModel>([&host] { return host.InGraphics(); });
  // The tickets file as the show loaded it (the set's id covers tickets it may not play).
  model->ProveTicketsFrom([] {
    std::string why;
    return SetBytesOf(HostPath(Soubor), &why);
  });
  if (!settings.state.empty()) {
    auto stream = std::make_shared<StateStream>(settings.state);
    host.NoteOutputFile({"TAHLOS_STATE", settings.state});
    model->Listen([stream](uint32_t ms, const ShowState& state) { stream->Write(ms, state); });
  }
  if (settings.web) {
    std::unique_ptr<WebFeed> feed = MakeWebFeed(settings);
    WebFeed* to = feed.get();
    model->Listen([to](uint32_t ms, const ShowState& state) { to->Changed(ms, state); });
    host.AddWatcher(std::move(feed));
  }
  if (!settings.mqtt.empty()) {
    PublisherOptions options;
    options.notice = [](std::string line) { SideNotices().Set("mqtt", std::move(line)); };
    auto feed = std::make_unique<ShownFeed>(
        std::make_unique<MqttPublisher>(BrokerFromSettings(settings.mqtt, settings.mqtt_password_file), options));
    ShownFeed* to = feed.get();
    model->Listen([to](uint32_t ms, const ShowState& state) { to->Changed(ms, state); });
    host.AddWatcher(std::move(feed));
  }
  if (settings.presenter) host.AddSideWindow(MakeOperatorWindow(*model, settings.lang));
  host.AddWatcher(std::move(model));
}

}  // namespace tahlos
