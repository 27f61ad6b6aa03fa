// Files as byte streams, as the old run-time gave them: the open reports
// failure as a result; every later failure is a run-time error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tahlos {

// A path the program builds from its DOS asset prefix ("d:\tp70\snd...", any
// name starting with d:\ or D:\) is mapped onto TAHLOS_DRIVE_D with
// backslashes as separators; any other name (from the command line) is a host
// path as given.
std::string HostPath(std::string_view name);

// The system's text for an error number.
std::string SystemReason(int error);

class BinFile {
 public:
  BinFile() = default;
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;
  ~BinFile();

  // Return 0 on success, else the system's error number (errno); the reason
  // is then in LastReason().
  int OpenRead(std::string_view name);  // a directory is refused (EISDIR)
  int Create(std::string_view name);  // create or truncate
  // Like Create, but a regular file (or a missing one) is replaced only when
  // Close succeeds: the bytes go to a temporary file beside it, renamed over
  // it at the end, so any failure leaves the old file as it was. A symlink is
  // followed to its file; a target that is not a regular file (a device, a
  // pipe) is written in place.
  int CreateReplacing(std::string_view name);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }
  const std::string& LastReason() const { return reason_; }

  // Failures below are run-time errors (100 read, 101 write, 103 not open).
  int64_t Size();
  void BlockRead(void* buf, size_t count);
  void BlockWrite(const void* buf, size_t count);
  void Close();

 private:
  int Fails(int error);
  void Discard();

  int fd_ = -1;
  bool writing_ = false;
  std::string name_;
  std::string reason_;
  std::string temp_;    // the temporary file of CreateReplacing
  std::string target_;  // the file it replaces
  int mode_ = 0666;     // the permissions the replacement gets
};

}  // namespace tahlos
