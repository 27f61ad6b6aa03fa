/*
 * Plays a show inside the test process by changing process-wide state around TahlosMain:
 * environment, beside maker and standard output, each put back afterwards. PlayWholeShow goes
 * through PlayWholeShowBeside with a maker that attaches a state model, whose states gather in one
 * static list. That list is emptied before the show and moved out after it. Since all this is
 * shared, shows must run one after another.
 */
#include "support/whole_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "entry/tahlos.h"
#include "platform/host/host_base.h"
#include "platform/host/watch.h"
#include "platform/runtime/settings.h"
#include "state/state_model.h"

namespace tahlos::test {

namespace {

std::vector<std::pair<uint32_t, ShowState>>& Heard() {
  static std::vector<std::pair<uint32_t, ShowState>> states;
  return states;
}

void ListenToTheModel(HostBase& host, const Settings&) {
  auto model = std::make_unique<StateModel>([&host] { return host.InGraphics(); });
  model->Listen([](uint32_t ms, const ShowState& s) { Heard().emplace_back(ms, s); });
  host.AddWatcher(std::move(model));
}

}  // namespace

WholeShow PlayWholeShow(int tickets, uint64_t seed, const std::string& dir) {
  Heard().clear();
  WholeShow show;
  show.status = PlayWholeShowBeside(tickets, seed, dir, ListenToTheModel);
  show.states = std::move(Heard());
  return show;
}

int PlayWholeShowBeside(int tickets, uint64_t seed, const std::string& dir, BesideMaker beside) {
  const std::pair<const char*, std::string> settings[] = {
      {"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", std::to_string(seed)},
      {"TAHLOS_JOURNAL", "off"}};
  std::vector<std::optional<std::string>> before;
  for (const auto& [name, value] : settings) {
    const char* old = std::getenv(name);
    // No value means the variable was not set, so it is unset later; entry i belongs to
    // settings[i].
    before.push_back(old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  ReloadSettings();
  const BesideMaker maker = GetBesideMaker();
  SetBesideMaker(beside);
  const std::string count = std::to_string(tickets), file = dir + "/tickets.bin";
  const char* args[] = {"tahlos", count.c_str(), file.c_str(), "init"};
  // Text still in the buffer would otherwise end up in /dev/null with the show's output.
  std::fflush(stdout);
  const int out = dup(1), nothing = open("/dev/null", O_WRONLY);
  dup2(nothing, 1);
  const int status = TahlosMain(4, args);
  // The show's own buffered text must leave before descriptor 1 points back to the real output.
  std::fflush(stdout);
  dup2(out, 1);
  close(out);
  close(nothing);
  SetBesideMaker(maker);
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i]) {
      setenv(settings[i].first, before[i]->c_str(), 1);
    } else {
      unsetenv(settings[i].first);
    }
  }
  ReloadSettings();
  return status;
}

}  // namespace tahlos::test
