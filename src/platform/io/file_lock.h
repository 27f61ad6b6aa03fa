// A lock held for the whole run on a small file of its own, so that two
// programs never work on the same thing at once. The file says who holds it
// (the holder's process id); the kernel lets go of the lock however the
// program ends, even killed, so a lock file left behind is simply taken over.
#pragma once

#include <string>

namespace tahlos {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  enum class Outcome { Taken, Held, Failed };
  // Takes the lock on path (made when missing). Held: another process holds
  // it, holder is its process id (0 when it does not say). Failed: the file
  // cannot be made or locked, why says why.
  Outcome Take(const std::string& path, long& holder, std::string& why);
  // Removes the lock file and lets go.
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace tahlos
