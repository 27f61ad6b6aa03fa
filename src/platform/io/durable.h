// Small files that must survive the machine: written whole or not at all.
// A failure is reported as text, never as a stop: their users go on without.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/io/temp_file.h"

namespace tahlos {

// Writes bytes (through a symlink at path, to the file it names) to a new
// temporary file beside path (a TempFile: a unique name,
// created exclusively, removed by a signal), flushes it to the disk and renames it
// over path: path then holds either its old bytes or all the new ones. On
// failure returns the reason and leaves path as it was, with no temporary
// file behind.
std::optional<std::string> WriteDurably(const std::string& path, std::string_view bytes);

// The whole file; nullopt when it does not exist (or no file can have that name). why gets the reason when
// it exists but cannot be read.
std::optional<std::string> ReadWhole(const std::string& path, std::string& why);
// The same, but no more than the file's first most bytes; size gets the
// whole file's size.
std::optional<std::string> ReadStart(const std::string& path, size_t most, std::string& why, uint64_t& size);

// Whether path (through its symlinks) is a regular file or nothing at all.
bool IsRegularOrMissing(const std::string& path);

// Removes path; true when it is gone (also when it was never there).
bool RemoveFile(const std::string& path);

// Removes the temporary files a TempFile for path left when a program was
// killed in the middle of a write (not one that is being written now).
void RemoveStaleTemporaries(const std::string& path);

// Writes the latest bytes for one file as WriteDurably does, on a thread of
// its own, so the caller never waits for the disk: Put hands over a maker of
// the bytes, called on that thread just before the write, and returns at
// once, replacing a maker not yet begun. The file on disk is always some
// whole Put, the last one at most one write behind. A write that fails
// removes the file (it is no longer the latest Put), and later Puts are
// dropped. (A signal
// that ends the program waits for a temporary file being made on that
// thread, so none is left behind.)
class DurableWriter {
 public:
  explicit DurableWriter(std::string path);
  ~DurableWriter();  // finishes the write in progress and the last Put
  DurableWriter(const DurableWriter&) = delete;
  DurableWriter& operator=(const DurableWriter&) = delete;

  void Put(std::function<std::string()> make);
  // Waits until every Put so far is on disk (or has failed).
  void Flush();
  // Drops the maker not yet begun and waits for the write in progress: the
  // file is to go, so nothing more of it need reach the disk.
  void Abandon();
  struct Failure {
    std::string why;       // the reason of the failed write
    bool removed = false;  // the older file it leaves has gone
    bool gone = false;     // no file is left (removed, or never there)
  };
  // The first failed write, once.
  std::optional<Failure> TakeFailure();

 private:
  void Loop();
  Failure Fail(std::string why);

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<std::string()> pending_;
  bool busy_ = false;
  bool stop_ = false;
  std::optional<Failure> failure_;
  bool failure_taken_ = false;
  std::thread thread_;
};

}  // namespace tahlos
