#include "platform/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"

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

}  // namespace

std::string FollowLinks(std::string path) {
  // A device or a pipe is opened by the name given: a link to one, like
  // /dev/stdout, may read as no path at all ("pipe:[...]").
  struct stat end;
  if (::stat(path.c_str(), &end) == 0 && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode)) return path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return path;
    std::string target(buf.data(), static_cast<size_t>(n));
    path = (!target.empty() && target[0] == '/') ? target : DirOf(path) + "/" + target;
  }
  return path;
}

namespace {

// A file bind-mounted over its name sits on another device than its folder.
bool IsMountedOver(const std::string& path, const struct stat& st) {
  struct stat folder;
  return ::stat(DirOf(path).c_str(), &folder) == 0 && folder.st_dev != st.st_dev;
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

std::string DataDir(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string(name);
  const std::filesystem::path dir = exe.parent_path();
  if (std::filesystem::is_directory(dir / name, ec)) return (dir / name).string();
  return (dir.parent_path() / "share" / "tahlos" / name).string();
}

std::string SystemReason(int error) { return std::strerror(error); }

void HoldStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Input opened for writing only, output for reading only.
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) ::close(held);
  }
}

bool CanWrite(std::string_view name, std::string& why) {
  const std::string target = FollowLinks(HostPath(name));
  struct stat st;
  int error = 0;
  if (::stat(target.c_str(), &st) != 0) {
    error = errno;
    if (error == ENOENT) error = ::faccessat(AT_FDCWD, DirOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = errno;
  }
  if (error != 0) why = SystemReason(error);
  return error == 0;
}

int OpenOutput(const std::string& path, TempFile& temp, int& error) {
  const std::string target = FollowLinks(path);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  int fd = -1;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
  } else if (exists && !S_ISREG(st.st_mode)) {
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } else if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    // The folder's permission would let a rename replace a file its owner protected.
  } else if (exists && (st.st_nlink > 1 || IsMountedOver(target, st))) {
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } else if (const int made = temp.Create(target, exists ? static_cast<mode_t>(st.st_mode & 07777) : NewFileMode());
             made == 0) {
    fd = temp.Fd();
  } else if (exists && (made == EACCES || made == EPERM)) {  // a folder the user may not write
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } else {
    errno = made;
  }
  error = fd < 0 ? errno : 0;
  return fd;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec;
  const std::filesystem::path ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
  return ca == cb;
}

BinFile::~BinFile() { Discard(); }

void BinFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.Discard();
  in_place_ = false;
  replacing_ = false;
  bytes_.clear();
}

int BinFile::Fails(int error) { return FailsWith(error, SystemReason(error)); }

int BinFile::FailsWith(int error, std::string reason) {
  reason_ = std::move(reason);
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
  return Blocking();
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
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fails(errno);
    const int error = temp_.Create(target, NewFileMode());
    if (error != 0) return Fails(error);
    replacing_ = true;
    return 0;
  }
  if (S_ISDIR(st.st_mode)) return Fails(EISDIR);
  if (!S_ISREG(st.st_mode)) return OpenSpecial(target, S_ISFIFO(st.st_mode));
  // The folder's permission would let a rename replace a file its owner
  // protected; the file's own permission is the one that counts.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Fails(errno);
  replacing_ = true;
  target_ = target;
  // A rename would cut a second hard link loose, and cannot replace a file
  // mounted over: such a file is written into.
  if (st.st_nlink > 1 || IsMountedOver(target, st)) {
    in_place_ = true;
    return 0;
  }
  const int error = temp_.Create(target, static_cast<mode_t>(st.st_mode & 07777));
  if (error == EACCES || error == EPERM) {  // a folder the user may not write
    in_place_ = true;
  } else if (error != 0) {
    Discard();
    return Fails(error);
  }
  return 0;
}

int BinFile::UseStandardOutput() {
  Discard();
  name_ = "standard output";
  writing_ = true;
  fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd_ < 0 ? Fails(errno) : 0;
}

int BinFile::OpenSpecial(const std::string& target, bool pipe) {
  fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0 && errno == ENXIO && pipe) return FailsWith(ENXIO, "a named pipe that nobody reads");
  if (fd_ < 0) return Fails(errno);
  return Blocking();
}

// Opened without waiting; read and written waiting as usual.
int BinFile::Blocking() {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0 && ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0) return 0;
  const int error = errno;
  Discard();
  return Fails(error);
}

void BinFile::CheckOpen(const char* what) {
  if (!IsOpen()) RuntimeError(103, what + name_, "file not open");
}

int64_t BinFile::Size() {
  CheckOpen("size of ");
  struct stat st;
  if (::fstat(fd_, &st) != 0) RuntimeError(100, "size of " + name_, SystemReason(errno));
  return static_cast<int64_t>(st.st_size);
}

void BinFile::BlockRead(void* buf, size_t count) {
  CheckOpen("read from ");
  char* p = static_cast<char*>(buf);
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
  CheckOpen("write to ");
  const char* p = static_cast<const char*>(buf);
  if (replacing_) bytes_.append(p, count);
  if (in_place_) return;
  const int fd = temp_.Active() ? temp_.Fd() : fd_;
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RuntimeError(101, "write to " + name_, SystemReason(n < 0 ? errno : ENOSPC));
    p += n;
    count -= static_cast<size_t>(n);
  }
}

void BinFile::Close() {
  CheckOpen("close of ");
  if (replacing_) {
    CloseReplacing();
    return;
  }
  const int code = writing_ ? 101 : 100;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) RuntimeError(code, "close of " + name_, SystemReason(errno));
}

void BinFile::CloseReplacing() {
  replacing_ = false;
  if (!in_place_) {
    if (::fsync(temp_.Fd()) != 0) RuntimeError(101, "write to " + name_, SystemReason(errno));
    const int error = temp_.Commit();
    if (error == 0) return;
    // A file mounted over that the first look did not tell apart.
    if (error != EBUSY) RuntimeError(101, "write to " + name_, SystemReason(error));
    temp_.Discard();
  }
  WriteInPlace();
}

void BinFile::WriteInPlace() {
  in_place_ = false;
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) RuntimeError(101, "write to " + name_, SystemReason(errno));
  // Over the old bytes first, then cut to length: a disk that fills up
  // stops the write before anything of the old file is given away.
  const std::string bytes = std::move(bytes_);
  BlockWrite(bytes.data(), bytes.size());
  if (::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd_) != 0)
    RuntimeError(101, "write to " + name_, SystemReason(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) RuntimeError(101, "close of " + name_, SystemReason(errno));
}

}  // namespace tahlos
