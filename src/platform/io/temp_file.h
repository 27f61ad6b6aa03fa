// A file that appears whole or not at all: the bytes go to a temporary file of
// its own beside the target (a unique name, created exclusively, so never
// through a symlink someone planted, and never longer than the longest name
// the folder takes), which is renamed over the target at the end. Until then
// a signal that ends the program removes it (platform/signals.h).
// While it is in our care it is locked (flock), so another program's start
// tells it from one a killed program left (RemoveStaleTemporaries).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

namespace tahlos {

class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Discard(); }

  // Creates the temporary file for target, with these permissions. Returns 0
  // or the system's error number.
  int Create(const std::string& target, mode_t mode);
  bool Active() const { return !path_.empty(); }
  int Fd() const { return fd_; }
  // Hands the descriptor over (to a stdio stream, which closes it); the file
  // stays in our care until Commit or Discard.
  int ReleaseFd();
  // Closes the descriptor if still ours and renames the file over the
  // target. Returns 0 or the system's error number; after a failure the
  // temporary file is still there for Discard.
  int Commit();
  // Closes and removes the temporary file.
  void Discard();
  const std::string& Path() const { return path_; }
  const std::string& Target() const { return target_; }

 private:
  void Forget();
  // Locks the file just made; false when it was removed meanwhile.
  bool Held();

  int fd_ = -1;
  int lock_ = -1;  // our own open of the file, locked while it is ours
  int ticket_ = -1;  // its place among the files a signal removes
  std::string path_;
  std::string target_;
};

// Writes a new file at path through a TempFile: write gets it as a stdio
// stream and says why when it fails. On failure returns false with the
// reason (the writer's or the system's) and leaves path as it was.
using StreamWriter = std::function<bool(std::FILE* f, std::string& why)>;
bool WriteWhole(const std::string& path, const StreamWriter& write, std::string& why);

// The temporary name for target: hidden, beside it, ".NAME.XXXXXX" with
// XXXXXX left for a unique part; no longer than the target's own name when
// that would pass name_max.
std::string TempNameFor(const std::string& target, size_t name_max);
// The same within the longest name target's folder takes.
std::string TempNameFor(const std::string& target);
// The length of the unique part at the end of a temporary name.
inline constexpr size_t kTempUniqueSize = 6;

// Whether the temporary file open at fd is in some program's care (locked);
// when not, fd holds its lock.
bool TemporaryInUse(int fd);

// The folder a path names its file in ("." for a bare name).
std::string FolderOf(const std::string& path);

// The permissions a new file gets (0666 less the umask).
mode_t NewFileMode();

}  // namespace tahlos
