/*
 * Turns the show options into a headless host and swaps it in for the lifetime of the object. The
 * swap comes before the resets, and graphics start last, on the clean state; the getters then read
 * the clock and the cues from that same host.
 */
#include "support/headless.h"

#include "base/globals.h"
#include "draw/tah.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/input/script.h"

namespace tahlos {

namespace {

HeadlessConfig ConfigFor(const ShowOptions& options) {
  HeadlessConfig config;
  config.seed = options.seed;
  config.auto_operator = options.auto_operator;
  config.timeout_ms = options.timeout_ms;
  config.clock_start_ms = options.clock_start_ms;
  std::string error;
  // A bad script ends the setup here, before InstallHost, so the earlier host is still in place.
  if (!ParseScript(options.script, config.script, error)) Fail("TAHLOS_INPUT " + error);
  return config;
}

}  // namespace

HeadlessShow::HeadlessShow(ShowOptions options) {
  auto host = std::make_unique<HeadlessHost>(ConfigFor(options));
  // Ownership goes to InstallHost on the next line; this plain pointer is valid while the host
  // stays installed.
  host_ = host.get();
  previous_ = InstallHost(std::move(host));
  Gr().Reset();
  ResetGlobals();
  PozorujTahy(nullptr);
  if (options.graphics) {
    std::string why;
    host_->StartGraphics(why);
  }
}

// Nested shows must end in reverse order, or the wrong host comes back.
HeadlessShow::~HeadlessShow() { InstallHost(std::move(previous_)); }

HeadlessHost& HeadlessShow::host() { return *host_; }

uint32_t HeadlessShow::now() { return host_->Millis(); }

std::vector<std::string> HeadlessShow::cues() const {
  std::vector<std::string> paths;
  for (const auto& record : host_->CueRecords()) paths.push_back(record.second);
  return paths;
}

std::vector<std::pair<uint32_t, std::string>> HeadlessShow::cue_records() const {
  return host_->CueRecords();
}

}  // namespace tahlos
