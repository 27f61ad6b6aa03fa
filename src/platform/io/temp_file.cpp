/*
 * Builds a file under a temporary name in the target's folder and renames it into place, so a
 * reader of the target sees the old content or the complete new one. Create makes, registers and
 * locks the temporary; the caller writes through the descriptor; then Commit renames it or Discard
 * unlinks it. Both end in Forget, which empties the path, so the destructor's Discard finds
 * nothing to remove after a successful Commit. WriteWhole runs that sequence around a stdio
 * stream.
 */
#include "platform/io/temp_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/runtime/signals.h"

namespace tahlos {

namespace {

constexpr std::string_view kUnique = ".XXXXXX";  // the dot, then kTempUniqueSize places
static_assert(kUnique.size() == kTempUniqueSize + 1);

// pathconf returns -1 both for "no limit" and for an error; 255 serves for either.
size_t NameMax(const std::string& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : 255;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempNameFor(const std::string& target) { return TempNameFor(target, NameMax(FolderOf(target))); }

std::string TempNameFor(const std::string& target, size_t name_max) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const size_t extra = 1 + kUnique.size();
  // With name_max 255, a 250-byte base would give 258, so it is cut to 242 and the result is 250
  // again. A base of 8 bytes or fewer is left whole.
  if (base.size() + extra > name_max && base.size() > extra) base.resize(base.size() - extra);
  return folder + "." + base + std::string(kUnique);
}

namespace {

// Read once before main, while one thread runs: reading the umask means
// setting it, which would race with files made on other threads.
const mode_t kUmask = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

}  // namespace

mode_t NewFileMode() { return 0666 & ~kUmask; }

int TempFile::Create(const std::string& target, mode_t mode) {
  Discard();
  do {
    // On a repeat, this closes the lock descriptor and drops the ticket of the file that was lost.
    Forget();
    std::string name = TempNameFor(target);
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    TempFileInTheMaking making;
    if (making.Ending()) return EINTR;
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    fd_ = fd;
    path_ = buf.data();
    target_ = target;
    ticket_ = RememberTempFile(path_.c_str());
  } while (!Held());
  // mkostemp creates the file as 0600. fchmod ignores the umask, so mode must already have it
  // taken out, as NewFileMode does.
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    Discard();
    return error;
  }
  return 0;
}

bool TempFile::Held() {
  lock_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (lock_ < 0 && errno != ENOENT) return true;  // a file no lock can be had on is simply not held
  while (lock_ >= 0 && ::flock(lock_, LOCK_EX) != 0) {
    if (errno != EINTR) return true;
  }
  // Taken for stale by another program before it was held: that program
  // has removed it, and another is made.
  struct stat made {}, locked {}, named {};
  // The lock counts only if the descriptor written to, the locked one and the name still lead to
  // one inode.
  const bool ours = lock_ >= 0 && ::fstat(fd_, &made) == 0 && ::fstat(lock_, &locked) == 0 &&
                    ::stat(path_.c_str(), &named) == 0 && made.st_ino == locked.st_ino &&
                    made.st_ino == named.st_ino && made.st_dev == named.st_dev;
  if (!ours) {
    ::close(fd_);
    fd_ = -1;
  }
  return ours;
}

// A successful flock stays on fd after the return.
bool TemporaryInUse(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) != 0; }

int TempFile::ReleaseFd() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int TempFile::Commit() {
  if (fd_ >= 0) {
    const int fd = fd_;
    // Cleared before the close, so a later Discard cannot close the same number twice.
    fd_ = -1;
    if (::close(fd) != 0) return errno;
  }
  if (::rename(path_.c_str(), target_.c_str()) != 0) return errno;
  Forget();
  return 0;
}

void TempFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  Forget();
}

void TempFile::Forget() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  ForgetTempFile(ticket_);
  ticket_ = -1;
  path_.clear();
  target_.clear();
}

namespace {

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WriteWhole(const std::string& path, const StreamWriter& write, std::string& why) {
  TempFile temp;
  if (const int failed = temp.Create(path, NewFileMode()); failed != 0) {
    why = std::strerror(failed);
    return false;
  }
  std::unique_ptr<std::FILE, StreamCloser> f(fdopen(temp.Fd(), "wb"));
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  temp.ReleaseFd();
  const bool written = write(f.get(), why);
  // fclose flushes the buffer, so a full disk may show up only here; it must succeed before
  // Commit.
  const bool closed = std::fclose(f.release()) == 0;
  if (!written || !closed) {
    if (written) why = std::strerror(errno);
    return false;
  }
  if (const int failed = temp.Commit(); failed != 0) {
    why = std::strerror(failed);
    return false;
  }
  return true;
}

}  // namespace tahlos
