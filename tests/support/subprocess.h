// Runs a program as a child process with a chosen environment and input, and
// collects its exit status, standard output and standard error.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tahlos::test {

struct RunOptions {
  std::vector<std::string> args;  // without the program name
  // Changes to the test's own environment: a value sets, nullopt unsets.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::string input;               // fed to standard input, then end of input
  std::string cwd;                 // working directory ("" = the test's)
  std::string stdout_path;         // standard output to this file instead of a pipe
  int stdout_fd = -1;              // or to this open descriptor
  bool stdout_closed = false;      // or closed
  std::optional<unsigned> user;    // run as this user id (and group of the same number)
  // Resource limits (RLIMIT_*, value) set in the child; a file size limit
  // also ignores SIGXFSZ, so a write past it fails (EFBIG) instead of killing.
  std::vector<std::pair<int, unsigned long>> limits;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

RunResult RunProgram(const std::string& program, const RunOptions& options);

// Starts the program and returns its process id at once; its standard input
// is empty, its output goes nowhere (options.input and stdout are not used).
int StartProgram(const std::string& program, const RunOptions& options);
// Waits for a started program: its exit status, or 128 + signal.
int WaitProgram(int pid);

// An ordinary user to run the program as, for what root's rights would hide
// (file permissions): "nobody".
constexpr unsigned kUnprivilegedUser = 65534;

// Gives a folder and everything in it to that user.
void GiveToUnprivilegedUser(const std::string& dir);

// For a run as an ordinary user, for what root's rights would hide: as root,
// gives the folder to that user and returns its id for RunOptions::user;
// anyone else is an ordinary user already.
std::optional<unsigned> AsOrdinaryUser(const std::string& dir);

// Whether an ordinary user can run the program at all (its usage, without
// arguments, ends with status 0): a checkout in a private folder (mktemp -d)
// keeps others away from the build.
bool OrdinaryUserCanRun(const std::string& program);

// The program under test: the build's tahlos binary.
std::string TahlosBinary();

// A fresh empty directory under the test's temp dir, removed with all it
// holds when the test program ends (TAHLOS_KEEP_TEMP=1 keeps it).
std::string MakeTempDir();

// Sets (or with nullopt unsets) an environment variable and reloads the
// settings; the old value comes back at the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace tahlos::test
