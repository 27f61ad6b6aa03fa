/*
 * Runs the programs the card tests need and works out what the cards should show. Tools are looked
 * up on PATH, and a failing one is recorded as a test failure while the helper still returns. The
 * set's id and the card URLs are built from the tickets file's bytes, 25 a ticket, with sha256sum
 * doing the hashing.
 */
#include "cards/support.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tahlos::test {

std::string CardsBinary() { return std::string(TAHLOS_BINARY_DIR) + "/tahlos-cards"; }

std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  ADD_FAILURE() << name << " is not on PATH (tools/setup.sh --tests installs poppler-utils)";
  return name;
}

std::string Poppler(const std::string& tool, const std::vector<std::string>& args) {
  RunOptions o;
  o.args = args;
  const RunResult r = RunProgram(OnPath(tool), o);
  EXPECT_EQ(r.status, 0) << tool << ": " << r.err;
  return r.out;
}

std::string Sha256Sum(const std::string& bytes, size_t digits) {
  RunOptions o;
  o.input = bytes;
  const RunResult r = RunProgram(OnPath("sha256sum"), o);
  EXPECT_EQ(r.status, 0) << r.err;
  // sha256sum prints the hex digest first, so digits may be at most 64.
  return r.out.substr(0, digits);
}

// Hashes whole tickets only, at most the first 20: a file of 60 bytes gives 50, one of 1000 gives
// 500.
std::string SetIdOf(const std::string& file) { return Sha256Sum(file.substr(0, std::min<size_t>(500, file.size() / 25 * 25)), 8); }

// Tickets count from 1, so ticket 2 starts at byte 25; the file must hold at least 25 * ticket
// bytes. The numbers go out in file order.
std::string CardUrlOf(const std::string& base, const std::string& file, int ticket) {
  std::string url = base + "/card#s=" + SetIdOf(file) + "&t=" + std::to_string(ticket) + "&n=";
  for (int i = 0; i < 25; ++i)
    url += (i > 0 ? "," : "") + std::to_string(static_cast<uint8_t>(file[static_cast<size_t>(25 * (ticket - 1) + i)]));
  return url;
}

// Callers append their own values after these, so a name such as TAHLOS_WEB_URL can occur twice,
// first without a value.
std::vector<std::pair<std::string, std::optional<std::string>>> CleanEnv() {
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  for (const char* name : {"TAHLOS_PAPER", "TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_CUELOG", "TAHLOS_RECORD",
                           "TAHLOS_TIMEOUT_MS", "TAHLOS_SCALE", "TAHLOS_FULLSCREEN", "TAHLOS_DRIVE_D",
                           "TAHLOS_WEB_URL"})
    env.emplace_back(name, std::nullopt);
  env.emplace_back("NO_COLOR", "1");
  return env;
}

std::string GeneratedTickets(const std::string& dir, int count) {
  const std::string tickets = dir + "/tickets.bin";
  WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  RunOptions o;
  o.args = {std::to_string(count), tickets, "init"};
  o.env = CleanEnv();
  o.env.emplace_back("TAHLOS_VIDEO", "headless");
  o.env.emplace_back("TAHLOS_INPUT", dir + "/quit.script");
  // The seed depends on count alone: 20 tickets use 1020 in every test.
  o.env.emplace_back("TAHLOS_SEED", std::to_string(1000 + count));
  const RunResult r = RunProgram(TahlosBinary(), o);
  EXPECT_EQ(r.status, 0) << r.err;
  return tickets;
}

}  // namespace tahlos::test
