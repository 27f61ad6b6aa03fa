// A CUPS scheduler of a test's own, listening on a socket in the test's
// folder, with one queue the test describes. Its filters and backends are
// the system's (a test may add a backend of its own to bin/backend).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tahlos::test {

class PrivateCups {
 public:
  explicit PrivateCups(std::string dir) : dir_(std::move(dir)) {}
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Starts the scheduler and adds queue `name`, enabled and the default,
  // with lpadmin's further arguments (its device, driver and options).
  // Says why not, or "" once the queue takes jobs.
  std::string Start(const std::string& name, const std::vector<std::string>& queue);

  // Whether the scheduler has no job left to do; why says what failed.
  bool Idle(std::string& why) const;

  std::string Socket() const { return dir_ + "/cups.sock"; }
  std::string Jobs() const { return dir_ + "/jobs"; }  // open to all (a backend's output)
  std::string Backends() const { return dir_ + "/bin/backend"; }
  std::string ErrorLog() const;

 private:
  void Prepare();
  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace tahlos::test
