// Lines for the operator beside the show's own: the web addresses, a lost
// broker. Any thread sets and clears them by key; the operator's window
// shows them in the order their keys were first set.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tahlos {

class Notices {
 public:
  void Set(std::string key, std::string line);
  void Clear(const std::string& key);
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> lines_;  // (key, line)
};

// The program's one set of notices.
Notices& SideNotices();

}  // namespace tahlos
