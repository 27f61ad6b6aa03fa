#include "platform/host/host.h"

#include <chrono>

#include "platform/io/durable.h"
#include "platform/io/files.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/headless_host.h"
#include "platform/host/host_base.h"
#include "platform/runtime/settings.h"
#include "platform/host/watch.h"
#include "platform/host/window_host.h"

namespace tahlos {

namespace {

BesideMaker& Maker() {
  static BesideMaker maker = nullptr;
  return maker;
}

// An output that cannot be written stops the program before the show, in one
// line; what an earlier run killed in the middle of writing it left beside
// it goes.
void CheckOutput(const char* setting, const std::string& path) {
  std::string why;
  if (!CanWrite(path, why)) Fail(std::string(setting) + ": cannot open '" + path + "': " + why);
  RemoveStaleTemporaries(FollowLinks(path));
}

std::unique_ptr<Host>& Installed() {
  static std::unique_ptr<Host> host;
  return host;
}

}  // namespace

Host& TheHost() {
  // Code run without an installed host (a tool, a unit test) gets a quiet
  // headless one.
  if (!Installed()) {
    HeadlessConfig config;
    config.seed = RealTimeOfDayMs();
    InstallHost(std::make_unique<HeadlessHost>(std::move(config)));
  }
  return *Installed();
}

std::unique_ptr<Host> InstallHost(std::unique_ptr<Host> host) {
  std::unique_ptr<Host> previous = std::move(Installed());
  Installed() = std::move(host);
  Gr().SetWorkSink(dynamic_cast<WorkSink*>(Installed().get()));
  return previous;
}

std::unique_ptr<Host> MakeHost() {
  const Settings& settings = GetSettings();
  std::unique_ptr<Host> host;
  if (settings.video == Video::Headless) {
    host = MakeHeadlessHost(settings);
  } else {
    host = MakeWindowHost(settings);
  }
  auto* base = dynamic_cast<HostBase*>(host.get());
  if (base != nullptr && !settings.record.empty()) {
    CheckOutput("TAHLOS_RECORD", settings.record);
    base->Record(settings.record);
  }
  if (base != nullptr && !settings.audio.empty()) {
    CheckOutput("TAHLOS_AUDIO", settings.audio);
    base->AddPlayer(MakeTrackPlayer(settings.audio, base->Sounds(), settings.volume));
    base->NoteOutputFile({"TAHLOS_AUDIO", settings.audio});
  }
  if (base != nullptr && Maker() != nullptr) Maker()(*base, settings);
  return host;
}

void SetBesideMaker(BesideMaker maker) { Maker() = maker; }
BesideMaker GetBesideMaker() { return Maker(); }

}  // namespace tahlos
