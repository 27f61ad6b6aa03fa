/*
 * Runs a cupsd as a child process, with its configuration, spool and logs all under dir_, and
 * manages it through the ordinary CUPS client programs. Start has to come first: it writes the
 * folder tree, forks the scheduler and retries adding the queue until the scheduler answers. The
 * process id is kept for the destructor, which ends the child.
 */
#include "private_cups.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "support/subprocess.h"

namespace tahlos::test {

namespace fs = std::filesystem;

namespace {

// CUPS_SERVER directs the client to this socket, so the machine's own scheduler and queues are not
// touched.
RunResult Client(const std::string& socket, const std::string& program, std::vector<std::string> args) {
  RunOptions o;
  o.args = std::move(args);
  o.env = {{"CUPS_SERVER", socket}};
  return RunProgram(program, o);
}

}  // namespace

// The id is -1 before a start and after an early end; kill with -1 would signal every process this
// user may signal. Waiting reaps the child and makes sure it has gone.
PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
}

std::string PrivateCups::ErrorLog() const { return ReadWholeFile(dir_ + "/log/error_log"); }

std::string PrivateCups::Start(const std::string& name, const std::vector<std::string>& queue) {
  const std::string cupsd = "/usr/sbin/cupsd";
  if (::access(cupsd.c_str(), X_OK) != 0) return "no " + cupsd;
  // The configuration must be on disk before the child starts, as cupsd reads it then.
  Prepare();
  pid_ = ::fork();
  // With -f cupsd stays in the foreground, so pid_ is the scheduler itself. If exec fails, _exit
  // ends the child without running the test program's exit handlers.
  if (pid_ == 0) {
    ::execl(cupsd.c_str(), "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
            (dir_ + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // After -p, -E enables the queue and makes it accept jobs; placed before it, the option would
  // ask for encryption.
  std::vector<std::string> add = {"-p", name, "-E"};
  add.insert(add.end(), queue.begin(), queue.end());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    // Checks without blocking whether cupsd has ended. Once reaped, its id may be reused, so it is
    // forgotten.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at start: " + ErrorLog();
    }
    // Adding the queue doubles as the test for readiness, repeated every 100 ms until it works.
    if (Client(Socket(), "/usr/sbin/lpadmin", add).status == 0) {
      const RunResult made_default = Client(Socket(), "/usr/sbin/lpadmin", {"-d", name});
      return made_default.status == 0 ? "" : "lpadmin -d " + name + ": " + made_default.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "cupsd did not answer within 20 s: " + ErrorLog();
}

// False with an empty why means jobs remain; false with a text means lpstat failed.
bool PrivateCups::Idle(std::string& why) const {
  const RunResult r = Client(Socket(), "/usr/bin/lpstat", {"-o"});
  why = r.status == 0 ? "" : "lpstat -o: " + r.err;
  return r.status == 0 && r.out.empty();
}

// Filters and backends run as the scheduler's user for jobs: the folders
// they pass through are open to all, its temporary folder writable by all.
void PrivateCups::Prepare() {
  for (const char* sub : {"bin/backend", "spool", "tmp", "cache", "state", "log", "jobs"})
    fs::create_directories(dir_ + "/" + sub);
  const fs::perms open_to_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
  // The parent is opened too, because a path is reachable only if every folder on it can be
  // searched.
  fs::permissions(fs::path(dir_).parent_path(), open_to_all);
  fs::permissions(dir_, open_to_all);
  fs::permissions(Jobs(), fs::perms::all);
  fs::permissions(dir_ + "/tmp", fs::perms::all | fs::perms::sticky_bit);
  // Throws if the copy already exists, so a folder serves for one Start only.
  fs::copy_file(std::string(TAHLOS_SOURCE_DIR) + "/tests/entry/cups/copy-backend", Backends() + "/copy");
  fs::permissions(Backends() + "/copy", open_to_all);
  // ServerBin points to the private bin, so the system's programs are linked in. The backend
  // folder stays a real one, to which a test can add.
  fs::create_directory_symlink("/usr/lib/cups/daemon", dir_ + "/bin/daemon");
  fs::create_directory_symlink("/usr/lib/cups/filter", dir_ + "/bin/filter");
  WriteWholeFile(dir_ + "/cupsd.conf", "Listen " + Socket() +
                                           "\nLogLevel warn\n<Location />\nOrder allow,deny\nAllow all\n"
                                           "</Location>\n<Location /admin>\nOrder allow,deny\n"
                                           "Allow all\n</Location>\n");
  std::string files;
  const std::pair<const char*, std::string> entries[] = {
      {"ServerRoot", dir_},           {"RequestRoot", dir_ + "/spool"}, {"TempDir", dir_ + "/tmp"},
      {"CacheDir", dir_ + "/cache"},  {"StateDir", dir_ + "/state"},    {"ServerBin", dir_ + "/bin"},
      {"DataDir", "/usr/share/cups"}, {"ErrorLog", dir_ + "/log/error_log"},
      {"AccessLog", dir_ + "/log/access_log"}, {"PageLog", dir_ + "/log/page_log"},
  };
  for (const auto& [key, value] : entries) files += std::string(key) + " " + value + "\n";
  WriteWholeFile(dir_ + "/cups-files.conf", files);
}

}  // namespace tahlos::test
