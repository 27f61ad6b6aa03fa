#include "entry/beside.h"

#include <iostream>
#include <memory>

#include "entry/losy.h"
#include "mqtt/broker_url.h"
#include "mqtt/publisher.h"
#include "platform/host/host_base.h"
#include "platform/runtime/halt.h"
#include "platform/io/files.h"
#include "platform/runtime/settings.h"
#include "presenter/notices.h"
#include "presenter/operator_window.h"
#include "proof/card_proof.h"
#include "state/shown_states.h"
#include "state/state_model.h"
#include "state/state_stream.h"
#include "web/addresses.h"
#include "web/pages.h"
#include "web/web_server.h"

namespace tahlos {

namespace {

// The web server, listening before the show starts (a port it cannot have
// stops the program in one line), its addresses said on stderr and to the
// operator.
std::shared_ptr<WebServer> MakeWebServer(const Settings& settings) {
  const Endpoint& at = *settings.web;
  std::string why;
  auto server = std::make_shared<WebServer>(
      WebConfig{at.address, at.port, static_cast<size_t>(settings.web_clients), DataDir("web")}, why);
  if (!server->Listening()) Fail("TAHLOS_WEB: cannot listen on " + at.address + ":" + std::to_string(at.port) + ": " + why);
  std::string notice = "Players:";
  for (const std::string& url : PlayerUrls(at.address, server->Port())) {
    std::cerr << "Players: " << url << '\n';
    notice += " " + url;
  }
  if (!server->PagesInstalled()) std::cerr << "TAHLOS_WEB: the pages are not installed; /state and /events serve\n";
  SideNotices().Set("web", notice);
  return server;
}

// What the model publishes goes to sink once the screen shows it.
void FeedWhenShown(HostBase& host, StateModel& model, ShownStates::Sink sink) {
  auto feed = std::make_unique<ShownStates>(std::move(sink));
  ShownStates* to = feed.get();
  model.Listen([to](uint32_t ms, const ShowState& state) { to->Changed(ms, state); });
  host.AddWatcher(std::move(feed));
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
    FeedWhenShown(host, *model, [server = MakeWebServer(settings)](uint32_t ms, const ShowState& state) {
      server->Publish(ms, state);
    });
  }
  if (!settings.mqtt.empty()) {
    PublisherOptions options;
    options.notice = [](std::string line) { SideNotices().Set("mqtt", std::move(line)); };
    auto publisher =
        std::make_shared<MqttPublisher>(BrokerFromSettings(settings.mqtt, settings.mqtt_password_file), options);
    FeedWhenShown(host, *model, [publisher](uint32_t ms, const ShowState& state) { publisher->Put(ms, state); });
  }
  if (settings.presenter) host.AddSideWindow(MakeOperatorWindow(*model, settings.lang));
  host.AddWatcher(std::move(model));
}

}  // namespace tahlos
