#include "entry/beside.h"

#include <memory>

#include "entry/losy.h"
#include "platform/host/host_base.h"
#include "platform/io/files.h"
#include "platform/runtime/settings.h"
#include "presenter/operator_window.h"
#include "proof/card_proof.h"
#include "state/state_model.h"
#include "state/state_stream.h"

namespace tahlos {

void MakeBeside(HostBase& host, const Settings& settings) {
  if (settings.state.empty() && !settings.presenter) return;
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
  if (settings.presenter) host.AddSideWindow(MakeOperatorWindow(*model, settings.lang));
  host.AddWatcher(std::move(model));
}

}  // namespace tahlos
