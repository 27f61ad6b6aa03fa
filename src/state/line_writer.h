// Lines to a file or a FIFO from a thread of its own, so that whoever hands
// them over never waits. Each line holds a whole state, so the newest is
// enough: a reader that falls behind loses the oldest lines (said once), a
// FIFO's reader that opens late gets the newest line at once, and when it
// goes the next reader is taken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tahlos {

class LineWriter {
 public:
  // name says what the lines are in the one-line messages (e.g. "TAHLOS_STATE").
  // backlog: the bytes a FIFO's reader may fall behind by before the oldest go.
  LineWriter(std::string name, std::string path, bool fifo, size_t backlog);
  // A file gets every line still pending; a FIFO's reader what it takes in a moment.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Put(std::string line);  // one line, with its newline

 private:
  void Run();
  bool Connect();
  bool Send(const std::string& line, std::string& why);
  void Disconnect(const std::string& why, bool for_good);
  bool Late() const;

  const std::string name_, path_;
  const bool fifo_;
  const size_t backlog_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> pending_;  // guarded by mutex_, as are the next three
  size_t pending_bytes_ = 0;
  std::string newest_;
  size_t dropped_ = 0;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point stop_at_;

  int fd_ = -1;  // the writer's thread alone uses these
  bool ended_ = false;
  bool told_dropped_ = false;
  std::thread thread_;
};

}  // namespace tahlos
