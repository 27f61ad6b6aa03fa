// Files as byte streams, as the old run-time gave them: the open reports
// failure as a result; every later failure is a run-time error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/io/temp_file.h"

namespace tahlos {

// A path the program builds from its DOS asset prefix ("d:\tp70\snd...", any
// name starting with d:\ or D:\) is mapped onto TAHLOS_DRIVE_D with
// backslashes as separators; any other name (from the command line) is a host
// path as given.
std::string HostPath(std::string_view name);

// A folder of data installed with the program (the sound pack, the web
// pages): name beside the executable in the build tree, else
// share/tahlos/<name> under its prefix.
std::string DataDir(std::string_view name);

// The system's text for an error number.
std::string SystemReason(int error);

// At start-up: a standard stream that is closed gets a stand-in that fails
// every read or write as a closed one would, so no file the program opens
// takes its place (and receives what was meant for the terminal).
void HoldStandardStreams();

// Whether the file could be written (created, or an existing one replaced),
// found out without touching it; when not, why says why.
bool CanWrite(std::string_view name, std::string& why);

// The file a host path names at the end of its chain of symlinks (which may
// not exist yet).
std::string FollowLinks(std::string path);

// Opens an output file that is written as it comes and should appear whole
// at the end, by the rules of CreateReplacing below: a symlink is followed to
// its file; a regular file (or a missing one) gets a temporary file beside it
// in temp, with the file's permissions, for temp.Commit to rename over it;
// a file the user may not write is refused (EACCES); a file a rename would
// not replace (a second hard link, mounted over, a folder the user may not
// write) is truncated and written into; a device or a pipe is written as
// it is. Returns the descriptor to write to (temp's while temp.Active()), or
// -1 with the system's error number in error.
int OpenOutput(const std::string& path, TempFile& temp, int& error);

// Whether two names (host paths) name the same file, existing or not.
bool SameFile(const std::string& a, const std::string& b);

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
  // followed to its file. A file the user may not write is refused (EACCES).
  // Where a rename would not do what replacing the file means -- the folder
  // may not be written, the file has a second hard link or is a mount point
  // -- Close writes the new bytes into the file itself once they are all
  // there. A target that is not a regular file (a device, a pipe) is written
  // as the bytes come; a named pipe that nobody reads is refused (ENXIO)
  // rather than waited for.
  int CreateReplacing(std::string_view name);
  // Writes to the program's standard output, as it is (named "standard
  // output" in failures).
  int UseStandardOutput();
  bool IsOpen() const { return fd_ >= 0 || replacing_; }
  const std::string& Name() const { return name_; }
  const std::string& LastReason() const { return reason_; }

  // Failures below are run-time errors (100 read, 101 write, 103 not open).
  int64_t Size();
  void BlockRead(void* buf, size_t count);
  void BlockWrite(const void* buf, size_t count);
  void Close();

 private:
  int Fails(int error);
  int FailsWith(int error, std::string reason);
  void Discard();
  int OpenSpecial(const std::string& target, bool pipe);
  int Blocking();
  void CheckOpen(const char* what);
  void CloseReplacing();
  void WriteInPlace();

  int fd_ = -1;
  bool writing_ = false;
  std::string name_;
  std::string reason_;
  TempFile temp_;          // the temporary file of CreateReplacing
  bool in_place_ = false;  // CreateReplacing writes into the target at Close
  bool replacing_ = false;
  std::string target_;     // the file it replaces
  std::string bytes_;      // what it is replaced with
};

}  // namespace tahlos
