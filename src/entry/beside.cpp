#include "entry/beside.h"

#include <memory>

#include "mqtt/broker_url.h"
#include "mqtt/publisher.h"
#include "platform/host/host_base.h"
#include "platform/runtime/settings.h"
#include "presenter/operator_window.h"
#include "state/state_model.h"
#include "state/state_stream.h"

namespace tahlos {

void MakeBeside(HostBase& host, const Settings& settings) {
  if (settings.state.empty() && !settings.presenter && settings.mqtt.empty()) return;
  auto model = std::make_unique<StateModel>([&host] { return host.InGraphics(); });
  if (!settings.state.empty()) {
    auto stream = std::make_shared<StateStream>(settings.state);
    host.NoteOutputFile({"TAHLOS_STATE", settings.state});
    model->Listen([stream](uint32_t ms, const ShowState& state) { stream->Write(ms, state); });
  }
  if (!settings.mqtt.empty()) {
    auto publisher = std::make_shared<MqttPublisher>(BrokerFromSettings(settings.mqtt, settings.mqtt_password_file));
    model->Listen([publisher](uint32_t ms, const ShowState& state) { publisher->Put(ms, state); });
  }
  if (settings.presenter) host.AddSideWindow(MakeOperatorWindow(*model, settings.lang));
  host.AddWatcher(std::move(model));
}

}  // namespace tahlos
