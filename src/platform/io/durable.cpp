#include "platform/io/durable.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/io/files.h"
#include "platform/io/temp_file.h"

namespace tahlos {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename is on the disk only once the directory is: 0 or the system's
// error number (a folder that cannot be flushed at all, EINVAL, is no fault).
int SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

namespace {

// The bytes into a temporary file made for them, to the disk, and over its target.
std::optional<std::string> Finish(TempFile& temp, std::string_view bytes) {
  const std::string dir = FolderOf(temp.Target());
  int error = 0;
  if (!WriteAll(temp.Fd(), bytes) || ::fdatasync(temp.Fd()) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0) error = temp.Commit();
  if (error != 0) {
    temp.Discard();
    return SystemReason(error);
  }
  if (const int dir_error = SyncDir(dir); dir_error != 0)
    return "its folder " + dir + " cannot be flushed to the disk (" + SystemReason(dir_error) + ")";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteDurably(const std::string& path, std::string_view bytes) {
  TempFile temp;
  if (const int error = temp.Create(FollowLinks(path), NewFileMode()); error != 0) return SystemReason(error);
  return Finish(temp, bytes);
}

std::optional<std::string> ReadWhole(const std::string& path, std::string& why) {
  uint64_t size = 0;
  return ReadStart(path, SIZE_MAX, why, size);
}

std::optional<std::string> ReadStart(const std::string& path, size_t most, std::string& why, uint64_t& size) {
  size = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A name that no file can have is no file either.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return std::nullopt;
    why = SystemReason(errno);
    return std::string();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "not a regular file";
    ::close(fd);
    return std::string();
  }
  size = static_cast<uint64_t>(st.st_size);
  std::string bytes;
  char chunk[16384];
  while (bytes.size() < most) {
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, most - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = SystemReason(errno);
      break;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool IsRegularOrMissing(const std::string& path) {
  struct stat st {};
  // A name that no file can have is no file either.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
  return S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

void RemoveStaleTemporaries(const std::string& path) {
  const std::string dir = FolderOf(path);
  std::string pattern = TempNameFor(path);
  pattern = pattern.substr(pattern.rfind('/') == std::string::npos ? 0 : pattern.rfind('/') + 1);
  const std::string prefix = pattern.substr(0, pattern.size() - kTempUniqueSize);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() != pattern.size() || !name.starts_with(prefix)) continue;
    const std::string full = dir + "/" + std::string(name);
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // One another program is writing now is not left behind.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !TemporaryInUse(fd)) ::unlink(full.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

DurableWriter::DurableWriter(std::string path) : path_(std::move(path)) {
  // Signals are the show's thread's business: the writer starts with all blocked.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { Loop(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DurableWriter::~DurableWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DurableWriter::Put(std::function<std::string()> make) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(make);
  }
  wake_.notify_one();
}

void DurableWriter::Flush() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !pending_ && !busy_; });
}

void DurableWriter::Abandon() {
  std::unique_lock lock(mutex_);
  pending_ = nullptr;
  done_.wait(lock, [this] { return !busy_; });
}

std::optional<DurableWriter::Failure> DurableWriter::TakeFailure() {
  std::lock_guard lock(mutex_);
  if (!failure_ || failure_taken_) return std::nullopt;
  failure_taken_ = true;
  return failure_;
}

// The file on disk is older than the Put that failed: it goes, so nobody
// takes it for the latest.
DurableWriter::Failure DurableWriter::Fail(std::string why) {
  const std::string target = FollowLinks(path_);
  struct stat st {};
  const bool there = ::stat(target.c_str(), &st) == 0;
  const bool removed = !there || (S_ISREG(st.st_mode) && ::unlink(target.c_str()) == 0);
  return {std::move(why), there && removed, removed};
}

void DurableWriter::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    if (!pending_) return;
    const std::function<std::string()> make = std::move(pending_);
    pending_ = nullptr;
    if (failure_) {  // after a failure nothing more is written
      done_.notify_all();
      continue;
    }
    busy_ = true;
    lock.unlock();
    std::optional<Failure> failure;
    if (std::optional<std::string> why = WriteDurably(path_, make())) failure = Fail(std::move(*why));
    lock.lock();
    busy_ = false;
    if (failure) failure_ = std::move(failure);
    done_.notify_all();
  }
}

}  // namespace tahlos
