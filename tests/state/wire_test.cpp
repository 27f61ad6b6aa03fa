// The live stream's encoder over whole seeded shows: every patch, applied
// with nlohmann's own json::patch to the state before it, gives exactly the
// state of its snapshot; snapshots are the TAHLOS_STATE lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "state/state_stream.h"
#include "state/wire.h"
#include "support/subprocess.h"
#include "support/whole_show.h"

namespace tahlos {
namespace {

using nlohmann::json;

// The states of a whole headless show with the automatic operator.
std::vector<std::pair<uint32_t, ShowState>> ShowStates(int tickets, uint64_t seed) {
  test::WholeShow show = test::PlayWholeShow(tickets, seed, test::MakeTempDir());
  EXPECT_EQ(show.status, 0);
  return std::move(show.states);
}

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
  ASSERT_GT(states.size(), 100u) << "a whole show changes its state often";
  WireEncoder encoder;
  json client;
  uint64_t appended = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    const auto& [ms, state] = states[i];
    const WireEncoder::Update u = encoder.Encode(ms, state);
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
      EXPECT_NE(path, "/called/" + std::to_string(state.called.size() - 1)) << "growth goes on /-";
    }
    client = client.patch(message["patch"]);
    ASSERT_EQ(client, WithoutEnvelope(snapshot)) << "after the patch of seq " << u.seq;
  }
  EXPECT_EQ(appended, states.back().second.called.size()) << "each ball an add on /called/-";
}

INSTANTIATE_TEST_SUITE_P(Seeds, WireOfWholeShow, ::testing::Values(Show{4, 1}, Show{20, 7}, Show{1, 9}));

TEST(WireEncoder, PatchesAreSmallerThanSnapshotsAndPlainDiffs) {
  const auto states = ShowStates(20, 7);
  WireEncoder encoder;
  size_t snapshots = 0, patches = 0, plain = 0;
  json before;
  for (const auto& [ms, state] : states) {
    const WireEncoder::Update u = encoder.Encode(ms, state);
    snapshots += u.snapshot.size();
    patches += u.patch.size();
    const json now = WithoutEnvelope(json::parse(u.snapshot));
    if (!u.patch.empty()) {
      const size_t ours = json::parse(u.patch)["patch"].dump().size();
      const size_t theirs = json::diff(before, now).dump().size();
      EXPECT_LE(ours, theirs) << "seq " << u.seq << ": longer than an element-wise diff";
      plain += theirs;
    }
    before = now;
  }
  EXPECT_LT(patches * 10, snapshots) << "a change sends a tenth of the whole state or less";
  EXPECT_LT(patches, plain) << "whole replaces where they are shorter save something over a show";
}

TEST(WirePatch, TakesTheShorterFormOfEachChange) {
  struct Case {
    const char* what;
    json from, to, ops;
  };
  const Case cases[] = {
      {"growth at the end", {{"called", {1}}}, {{"called", {1, 2, 3}}},
       json::parse(R"([{"op":"add","path":"/called/-","value":2},{"op":"add","path":"/called/-","value":3}])")},
      {"growth from empty", {{"paid", json::array()}}, {{"paid", {{{"ticket", 3}}}}},
       json::parse(R"([{"op":"add","path":"/paid/-","value":{"ticket":3}}])")},
      {"the last five shifted", {{"last", {5, 4, 3, 2, 1}}}, {{"last", {6, 5, 4, 3, 2}}},
       json::parse(R"([{"op":"replace","path":"/last","value":[6,5,4,3,2]}])")},
      {"one element of many", {{"a", {1, 2, 3, 4, 5, 6, 7, 8}}}, {{"a", {1, 2, 3, 4, 5, 6, 7, 9}}},
       json::parse(R"([{"op":"replace","path":"/a/7","value":9}])")},
      {"a field deep in an array", {{"money", {{{"money", 1}, {"ticket", 1}}}}},
       {{"money", {{{"money", 2}, {"ticket", 1}}}}},
       json::parse(R"([{"op":"replace","path":"/money/0/money","value":2}])")},
      {"a round begins", {{"wheel", nullptr}}, {{"wheel", {{"spin", "starting"}}}},
       json::parse(R"([{"op":"replace","path":"/wheel","value":{"spin":"starting"}}])")},
      {"keys come and go", {{"a", 1}, {"b/c~", 2}}, {{"a", 1}, {"d", 3}},
       json::parse(R"([{"op":"remove","path":"/b~1c~0"},{"op":"add","path":"/d","value":3}])")},
      {"nothing changed", {{"a", {1, 2}}}, {{"a", {1, 2}}}, json::array()},
  };
  for (const Case& c : cases) {
    const json ops = WirePatch(c.from, c.to);
    EXPECT_EQ(ops, c.ops) << c.what;
    EXPECT_EQ(c.from.patch(ops), c.to) << c.what;
  }
}

}  // namespace
}  // namespace tahlos
