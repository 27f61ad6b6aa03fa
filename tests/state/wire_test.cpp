// The live stream's encoder over whole seeded shows: every patch, applied
// with nlohmann's own json::patch to the state before it, gives exactly the
// state of its snapshot; snapshots are the TAHLOS_STATE lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "entry/tahlos.h"
#include "platform/host/host_base.h"
#include "platform/host/watch.h"
#include "state/state_model.h"
#include "state/state_stream.h"
#include "state/wire.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using nlohmann::json;

// One list for the whole process: the listener is installed as a plain function with no object of
// its own, so what it hears is gathered here and collected once the show is over.
std::vector<std::pair<uint32_t, ShowState>>& Heard() {
  static std::vector<std::pair<uint32_t, ShowState>> states;
  return states;
}

void ListenToTheModel(HostBase& host, const Settings&) {
  // The model asks the host through this reference each time, so the host must outlive it; handing
  // the model over to the host below ties the two together.
  auto model = std::make_unique<StateModel>([&host] { return host.InGraphics(); });
  model->Listen([](uint32_t ms, const ShowState& s) { Heard().emplace_back(ms, s); });
  host.AddWatcher(std::move(model));
}

// The states of a whole headless show with the automatic operator.
std::vector<std::pair<uint32_t, ShowState>> ShowStates(int tickets, uint64_t seed) {
  // The list may hold anything after the move at the end of an earlier call, so each show starts
  // by emptying it.
  Heard().clear();
  const std::string dir = test::MakeTempDir();
  test::ScopedEnv video("TAHLOS_VIDEO", "headless"), op("TAHLOS_OPERATOR", "auto"),
      seeded("TAHLOS_SEED", std::to_string(seed)), journal("TAHLOS_JOURNAL", "off");
  const std::string count = std::to_string(tickets), file = dir + "/tickets.bin";
  // These pointers aim into count and file, which must stay alive and unchanged until TahlosMain
  // returns.
  std::vector<const char*> args = {"tahlos", count.c_str(), file.c_str(), "init"};
  const BesideMaker before = GetBesideMaker();
  SetBesideMaker(ListenToTheModel);
  testing::internal::CaptureStdout();
  const int status = TahlosMain(static_cast<int>(args.size()), args.data());
  testing::internal::GetCapturedStdout();
  SetBesideMaker(before);
  EXPECT_EQ(status, 0);
  // Heard() gives a reference to the static list, so without the move the whole show would be
  // copied.
  return std::move(Heard());
}

// seq and ms differ in each snapshot but travel beside the patch, not in it, so they must go
// before states are compared. Taken by value, which leaves the caller's snapshot whole.
json WithoutEnvelope(json state) {
  state.erase("seq");
  state.erase("ms");
  return state;
}

struct Show {
  int tickets;
  uint64_t seed;
};

class WireOfWholeShow : public ::testing::TestWithParam<Show> {};

TEST_P(WireOfWholeShow, PatchesRebuildEverySnapshot) {
  const auto states = ShowStates(GetParam().tickets, GetParam().seed);
  // Also makes states.back() at the end valid.
  ASSERT_GT(states.size(), 100u) << "a whole show changes its state often";
  WireEncoder encoder;
  json client;
  uint64_t appended = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    const auto& [ms, state] = states[i];
    const WireEncoder::Update u = encoder.Encode(ms, state);
    // Numbering starts at 1, so index 0 carries seq 1.
    ASSERT_EQ(u.seq, i + 1);
    ASSERT_EQ(u.snapshot, StateJson(i + 1, ms, state)) << "a snapshot is the stream's line";
    const json snapshot = json::parse(u.snapshot);
    if (i == 0) {
      EXPECT_EQ(u.patch, "") << "nothing to patch before the first state";
      client = WithoutEnvelope(snapshot);
      continue;
    }
    const json message = json::parse(u.patch);
    ASSERT_EQ(message["seq"], u.seq);
    ASSERT_EQ(message["ms"], ms);
    ASSERT_FALSE(message["patch"].empty()) << "seq " << u.seq << ": a change with no operations";
    for (const json& op : message["patch"]) {
      const std::string path = op["path"];
      if (path == "/called/-") ++appended;
      // In JSON Pointer "-" means the place after an array's last element. With 5 balls called, an
      // operation on /called/4 would address the newest by index and is refused. With none called
      // the subtraction wraps to the largest size_t, a path that matches nothing.
      EXPECT_NE(path, "/called/" + std::to_string(state.called.size() - 1)) << "growth goes on /-";
    }
    // After the first state the client changes by patches alone, so an error in one would carry
    // into the states after it.
    client = client.patch(message["patch"]);
    ASSERT_EQ(client, WithoutEnvelope(snapshot)) << "after the patch of seq " << u.seq;
  }
  // The first state has no patch, so a ball already in it would be missing from the count.
  EXPECT_EQ(appended, states.back().second.called.size()) << "each ball an add on /called/-";
}

INSTANTIATE_TEST_SUITE_P(Seeds, WireOfWholeShow, ::testing::Values(Show{4, 1}, Show{20, 7}, Show{1, 9}));

TEST(WireEncoder, PatchesAreSmallerThanSnapshots) {
  const auto states = ShowStates(20, 7);
  WireEncoder encoder;
  size_t snapshots = 0, patches = 0;
  for (const auto& [ms, state] : states) {
    const WireEncoder::Update u = encoder.Encode(ms, state);
    // Sums over the whole show, the first update adding nothing to patches. Multiplying by ten
    // below keeps to whole numbers: 1000000 bytes of snapshots allow at most 99999 bytes of
    // patches.
    snapshots += u.snapshot.size();
    patches += u.patch.size();
  }
  EXPECT_LT(patches * 10, snapshots) << "a change sends a tenth of the whole state or less";
}

}  // namespace
}  // namespace tahlos
