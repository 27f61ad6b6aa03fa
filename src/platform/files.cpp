/*
 * Maps program names to host paths and moves checked byte streams over POSIX descriptors. A
 * BinFile holds one descriptor at a time: each open first drops what the last one left, and the
 * block calls then move exact byte counts. Opens hand back an errno value, while later failures go
 * to RuntimeError with the file's name. A replacing write stays in temp_ until Close renames it
 * over target_, so without Close the new bytes are thrown away.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/halt.h"
#include "platform/settings.h"

namespace tahlos {

namespace {

// Only the program's own names start so; a name from the command line is a
// host path and would hardly ever look like this.
bool IsDriveD(std::string_view name) {
  return name.size() >= 3 && (name[0] == 'd' || name[0] == 'D') && name[1] == ':' && name[2] == '\\';
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows a chain of symlinks to the path of the file at its end (which may
// not exist yet).
std::string FollowLinks(std::string path) {
  // The hop limit ends a loop of links; the path reached by then is returned as it is.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // Some file systems report size 0 for a link, hence the PATH_MAX fallback. readlink adds no
    // terminator, so the string is built from n.
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return path;
    std::string target(buf.data(), static_cast<size_t>(n));
    // A relative target counts from the link's own directory: /a/b pointing to c gives /a/c.
    path = (!target.empty() && target[0] == '/') ? target : DirOf(path) + "/" + target;
  }
  return path;
}

}  // namespace

std::string HostPath(std::string_view name) {
  if (!IsDriveD(name)) return std::string(name);
  const std::string& root = GetSettings().drive_d;
  std::string path = root.empty() ? std::string(".") : root;
  if (path.back() != '/') path.push_back('/');
  std::string_view rest = name.substr(2);
  const size_t start = rest.find_first_not_of("\\/");
  if (start == std::string_view::npos) return path;
  for (char c : rest.substr(start)) path.push_back(c == '\\' ? '/' : c);
  return path;
}

std::string SystemReason(int error) { return std::strerror(error); }

BinFile::~BinFile() { Discard(); }

void BinFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Close clears temp_ once the rename is done, so a name still here was never put in place.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int BinFile::Fails(int error) {
  reason_ = SystemReason(error);
  return error;
}

int BinFile::OpenRead(std::string_view name) {
  Discard();
  name_ = std::string(name);
  writing_ = false;
  // Non-blocking, so a named pipe without a writer cannot hang the open.
  fd_ = ::open(HostPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return Fails(errno);
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    Discard();
    return Fails(EISDIR);
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Saved first, because the close in Discard may change errno.
    const int error = errno;
    Discard();
    return Fails(error);
  }
  return 0;
}

int BinFile::Create(std::string_view name) {
  Discard();
  name_ = std::string(name);
  writing_ = true;
  fd_ = ::open(HostPath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? Fails(errno) : 0;
}

int BinFile::CreateReplacing(std::string_view name) {
  Discard();
  name_ = std::string(name);
  writing_ = true;
  const std::string target = FollowLinks(HostPath(name));
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      // temp_ stays empty on this path, so Close neither syncs nor renames.
      fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      return fd_ < 0 ? Fails(errno) : 0;
    }
    mode_ = static_cast<int>(st.st_mode & 07777);
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644, as a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = static_cast<int>(0666 & ~mask);
  }
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  // In the target's own directory, because rename cannot cross file systems.
  std::string temp = DirOf(target) + "/." + base + ".XXXXXX";
  std::vector<char> buf(temp.begin(), temp.end());
  buf.push_back('\0');
  fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd_ < 0) return Fails(errno);
  temp_ = buf.data();
  target_ = target;
  return 0;
}

int64_t BinFile::Size() {
  if (fd_ < 0) RuntimeError(103, "size of " + name_, "file not open");
  struct stat st;
  if (::fstat(fd_, &st) != 0) RuntimeError(100, "size of " + name_, SystemReason(errno));
  return static_cast<int64_t>(st.st_size);
}

void BinFile::BlockRead(void* buf, size_t count) {
  if (fd_ < 0) RuntimeError(103, "read from " + name_, "file not open");
  char* p = static_cast<char*>(buf);
  // One read may return less than asked, so it repeats until count bytes are in.
  while (count > 0) {
    const ssize_t n = ::read(fd_, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RuntimeError(100, "read from " + name_, SystemReason(errno));
    if (n == 0) RuntimeError(100, "read from " + name_, "unexpected end of file");
    p += n;
    count -= static_cast<size_t>(n);
  }
}

void BinFile::BlockWrite(const void* buf, size_t count) {
  if (fd_ < 0) RuntimeError(103, "write to " + name_, "file not open");
  const char* p = static_cast<const char*>(buf);
  while (count > 0) {
    const ssize_t n = ::write(fd_, p, count);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as a full disk.
    if (n <= 0) RuntimeError(101, "write to " + name_, SystemReason(n < 0 ? errno : ENOSPC));
    p += n;
    count -= static_cast<size_t>(n);
  }
}

void BinFile::Close() {
  if (fd_ < 0) RuntimeError(103, "close of " + name_, "file not open");
  const int code = writing_ ? 101 : 100;
  if (!temp_.empty()) {
    // Done before the rename, so the target's name never leads to bytes not yet flushed. mkostemp
    // made the file private to its owner, hence the fchmod.
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0 || ::fsync(fd_) != 0)
      RuntimeError(code, "write to " + name_, SystemReason(errno));
  }
  const int fd = fd_;
  // Forgotten before the close, so a later Discard cannot close the same number twice.
  fd_ = -1;
  if (::close(fd) != 0) RuntimeError(code, "close of " + name_, SystemReason(errno));
  if (!temp_.empty()) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
      RuntimeError(code, "write to " + name_, SystemReason(errno));
    temp_.clear();
  }
}

}  // namespace tahlos
