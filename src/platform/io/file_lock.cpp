/*
 * Takes an exclusive flock on a named file and stores the process id in it, so a refused program
 * can tell who holds it. Take drops the object's earlier lock, then opens, locks and checks the
 * name, starting over if the file was replaced in between. The lock lasts while fd_ stays open,
 * until Release.
 */
#include "platform/io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/io/files.h"

namespace tahlos {

namespace {

long HolderIn(int fd) {
  // Zero-filled and read one byte short, so strtol always finds a terminator; an empty file gives
  // 0.
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

// The file still has this name: a holder that ends removes it while it
// holds the lock, and one who locked the removed file must start again.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

FileLock::Outcome FileLock::Take(const std::string& path, long& holder, std::string& why) {
  Release();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      why = SystemReason(errno);
      return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, since the pread and close below may overwrite errno.
      const int error = errno;
      holder = HolderIn(fd);
      ::close(fd);
      if (error == EWOULDBLOCK) return Outcome::Held;
      why = SystemReason(error);
      return Outcome::Failed;
    }
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
      why = SystemReason(errno);
      ::close(fd);
      return Outcome::Failed;
    }
    fd_ = fd;
    path_ = path;
    return Outcome::Taken;
  }
  why = "it keeps being replaced";
  return Outcome::Failed;
}

void FileLock::Release() {
  // Unlinking comes before closing: once the lock is free, the name could already belong to
  // another holder.
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace tahlos
