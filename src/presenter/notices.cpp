/*
 * Keeps keyed text lines behind one mutex. Setting a known key swaps its line in place, while
 * clearing a key and setting it again moves it to the end. Lines() returns copies, so callers draw
 * them without holding the lock.
 */
#include "presenter/notices.h"

#include <algorithm>

namespace tahlos {

void Notices::Set(std::string key, std::string line) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(lines_.begin(), lines_.end(), [&](const auto& l) { return l.first == key; });
  if (it != lines_.end()) {
    it->second = std::move(line);
  } else {
    lines_.emplace_back(std::move(key), std::move(line));
  }
}

void Notices::Clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  std::erase_if(lines_, [&](const auto& l) { return l.first == key; });
}

std::vector<std::string> Notices::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (const auto& l : lines_) lines.push_back(l.second);
  return lines;
}

Notices& SideNotices() {
  static Notices notices;
  return notices;
}

}  // namespace tahlos
