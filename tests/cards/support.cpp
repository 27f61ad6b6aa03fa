#include "cards/support.h"

#include <unistd.h>

#include <gtest/gtest.h>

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

std::vector<std::pair<std::string, std::optional<std::string>>> CleanEnv() {
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  for (const char* name : {"TAHLOS_PAPER", "TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_CUELOG", "TAHLOS_RECORD",
                           "TAHLOS_TIMEOUT_MS", "TAHLOS_SCALE", "TAHLOS_FULLSCREEN", "TAHLOS_DRIVE_D"})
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
  o.env.emplace_back("TAHLOS_SEED", std::to_string(1000 + count));
  const RunResult r = RunProgram(TahlosBinary(), o);
  EXPECT_EQ(r.status, 0) << r.err;
  return tickets;
}

}  // namespace tahlos::test
