/*
 * Runs programs with fork and execve and turns their wait status into one number. Argument and
 * environment arrays are built before the fork, so the child has only descriptors, rights, folder
 * and limits to set before it executes. A child that fails on the way ends with 124 to 127, which
 * the caller sees as an ordinary exit status. The other helpers change the test's own environment,
 * hand folders to an ordinary user and keep track of temporary folders until the process ends.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "platform/runtime/settings.h"

extern char** environ;

namespace tahlos::test {

namespace {

// Starts from the test's environment and applies options.env in order, so the last change to a
// name wins. Entries split at the first '=': "A=b=c" is the name A with the value "b=c".
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) env[name] = *value;
    else env.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The result points into the given strings, so they must stay untouched until execve; the null at
// the end marks the end of the list for it.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

int StartProgram(const std::string& program, const RunOptions& options) {
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_s = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argv_s);
  std::vector<char*> envp = Pointers(env_s);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    // The folder changes before execve, so a relative program path is looked up from options.cwd,
    // not from the test's folder.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int WaitProgram(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_s = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argv_s);
  std::vector<char*> envp = Pointers(env_s);

  int in[2], out[2], err[2];
  // The copies made by dup2 lose the close-on-exec flag, so just 0, 1 and 2 survive execve.
  // Without the flag the child would hold a write end of its own input and never see it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  int out_file = -1;
  if (!options.stdout_path.empty()) {
    out_file = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_file < 0) throw std::runtime_error("cannot open " + options.stdout_path);
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    // An open descriptor wins over a file, and a file over the pipe; stdout_closed then overrides
    // all three.
    dup2(options.stdout_fd >= 0 ? options.stdout_fd : out_file >= 0 ? out_file : out[1], 1);
    dup2(err[1], 2);
    if (options.stdout_closed) close(1);
    // An ignored signal stays ignored across execve, so the parent's setting is undone for the
    // child.
    signal(SIGPIPE, SIG_DFL);
    // The groups must go first: after setuid the process no longer has the right to change them.
    if (options.user && (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0))
      _exit(125);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const auto& [resource, value] : options.limits) {
      // Soft and hard limit are set alike, so an ordinary user's program cannot raise its limit
      // again.
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(124);
      if (resource == RLIMIT_FSIZE) signal(SIGXFSZ, SIG_IGN);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop the child's ends: out and err report their end only when no write end is
  // left open.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (out_file >= 0) close(out_file);

  RunResult result;
  size_t written = 0;
  int in_fd = in[1];
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&result.out, &result.err};
  // poll skips negative descriptors, so a finished pipe is marked -1 and the loop ends when all
  // three are.
  while (fds[0] >= 0 || fds[1] >= 0 || in_fd >= 0) {
    pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(p, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts as an event too: read first returns what is left in the pipe, then 0,
      // which closes it.
      if (fds[i] < 0 || p[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i], buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i]);
        fds[i] = -1;
      }
    }
    if (in_fd >= 0 && p[2].revents != 0) {
      // A child may stop reading early. An error event without POLLOUT, or a failed write, closes
      // the pipe and drops the rest of the input.
      const ssize_t n = (p[2].revents & POLLOUT)
                            ? write(in_fd, options.input.data() + written, options.input.size() - written)
                            : -1;
      if (n > 0) written += static_cast<size_t>(n);
      if (n <= 0 || written == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // old_ stays empty when the variable was not set, so the destructor unsets it instead of leaving
  // an empty value.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
  ReloadSettings();
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
  ReloadSettings();
}

void GiveToUnprivilegedUser(const std::string& dir) {
  namespace fs = std::filesystem;
  const auto give = [](const fs::path& p) {
    // lchown changes a symbolic link itself, not what it points to, which may lie outside the
    // folder.
    if (lchown(p.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0) throw std::runtime_error("cannot chown " + p.string());
  };
  // The iterator below lists what is inside the folder, not the folder itself.
  give(dir);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) give(e.path());
}

std::optional<unsigned> AsOrdinaryUser(const std::string& dir) {
  // With no value RunOptions::user stays empty and the child keeps the test's own user.
  if (geteuid() != 0) return std::nullopt;
  GiveToUnprivilegedUser(dir);
  return kUnprivilegedUser;
}

bool OrdinaryUserCanRun(const std::string& program) {
  if (geteuid() != 0) return true;
  RunOptions o;
  o.user = kUnprivilegedUser;
  // Failing to become the user (125) or to execute the program (127) counts as no, like a failure
  // of the program itself.
  return RunProgram(program, o).status == 0;
}

std::string TahlosBinary() { return std::string(TAHLOS_BINARY_DIR) + "/tahlos"; }

namespace {

// The folders this test program made, removed when it ends; with
// TAHLOS_KEEP_TEMP set they stay, for a look after a failure.
class MadeFolders {
 public:
  ~MadeFolders() {
    // A forked child that exits normally runs this destructor too; the process id check keeps it
    // from deleting folders its parent still uses.
    if (std::getenv("TAHLOS_KEEP_TEMP") != nullptr || getpid() != owner_) return;
    for (const std::string& folder : folders_) {
      std::error_code ignored;
      // With an error code the removal reports a failure instead of throwing, so the remaining
      // folders still get their turn.
      std::filesystem::remove_all(folder, ignored);
    }
  }
  void Add(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folders_.push_back(folder);
  }

 private:
  const pid_t owner_ = getpid();
  std::mutex mutex_;
  std::vector<std::string> folders_;
};

}  // namespace

std::string MakeTempDir() {
  // Made at the first call and destroyed at normal process exit, which is when the folders go.
  static MadeFolders made;
  std::string pattern = ::testing::TempDir() + "tahlos-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so pattern is the real path from here
  // on.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  made.Add(pattern);
  return pattern;
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

}  // namespace tahlos::test
