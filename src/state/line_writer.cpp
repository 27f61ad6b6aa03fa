#include "state/line_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLookForReader = std::chrono::milliseconds(100);
// At the end a FIFO's reader has this long to take what is pending.
constexpr auto kLastLinesTime = std::chrono::milliseconds(500);

// A reader that goes away is an error of the write on this thread, never a
// signal that ends the program.
void KeepBrokenPipesHere() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

void ForgetBrokenPipe() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const timespec now{0, 0};
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
}

}  // namespace

LineWriter::LineWriter(std::string name, std::string path, bool fifo, size_t backlog)
    : name_(std::move(name)), path_(std::move(path)), fifo_(fifo), backlog_(backlog) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    ended_ = true;
    Warn(name_ + ": " + path_ + ": its thread cannot start (" + e.what() + "); no state is written, the show goes on");
  }
}

LineWriter::~LineWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stop_at_ = Clock::now() + kLastLinesTime;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void LineWriter::Put(std::string line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = line;
    pending_bytes_ += line.size();
    pending_.push_back(std::move(line));
    while (fifo_ && pending_bytes_ > backlog_ && pending_.size() > 1) {
      pending_bytes_ -= pending_.front().size();
      pending_.pop_front();
      ++dropped_;
    }
  }
  wake_.notify_one();
}

bool LineWriter::Late() const { return stopping_ && Clock::now() >= stop_at_; }

// A file is made at the first line; a FIFO is open once a reader is there.
bool LineWriter::Connect() {
  if (!fifo_) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Disconnect(std::strerror(errno), true);
    return fd_ >= 0;
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0 && errno != ENXIO) Disconnect(std::strerror(errno), true);
  return fd_ >= 0;
}

void LineWriter::Disconnect(const std::string& why, bool for_good) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = ended_ || for_good;
  Warn(name_ + ": " + path_ + ": " + why +
       (for_good ? "; the stream ends, the show goes on" : "; the next reader gets the state, the show goes on"));
}

// The whole line, waiting for a slow reader but never past the end's grace.
bool LineWriter::Send(const std::string& line, std::string& why) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      bool late = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        late = Late();
      }
      if (late) {
        why = "the reader took no more before the end";
        return false;
      }
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(kLookForReader.count()));
      continue;
    }
    if (n < 0 && errno == EPIPE) {
      ForgetBrokenPipe();
      why = "the reader went away";
      return false;
    }
    why = n < 0 ? std::strerror(errno) : "nothing written";
    return false;
  }
  return true;
}

void LineWriter::Run() {
  KeepBrokenPipesHere();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kLookForReader, [this] { return stopping_ || !pending_.empty(); });
    if (ended_) return;
    // A file is made (and an old one replaced) only once there is a line for it.
    if (fd_ < 0 && !fifo_ && pending_.empty()) {
      if (stopping_) return;
      continue;
    }
    if (fd_ < 0) {
      lock.unlock();
      const bool connected = Connect();
      lock.lock();
      if (!connected) {
        // Nobody reads: only the newest state is for the reader to come.
        pending_.clear();
        pending_bytes_ = 0;
        dropped_ = 0;
        if (stopping_ || ended_) return;
        continue;
      }
      if (fifo_) {
        pending_.assign(1, newest_);
        pending_bytes_ = newest_.size();
        dropped_ = 0;
        if (newest_.empty()) pending_.clear();
      }
    }
    if (pending_.empty()) {
      if (stopping_) return;
      continue;
    }
    std::string line = std::move(pending_.front());
    pending_.pop_front();
    pending_bytes_ -= line.size();
    const bool tell = dropped_ > 0 && !told_dropped_;
    lock.unlock();
    std::string why;
    const bool sent = Send(line, why);
    if (sent && tell) {
      told_dropped_ = true;
      Warn(name_ + ": " + path_ + ": the reader falls behind; older lines are left out (each line holds the whole state)");
    }
    if (!sent) Disconnect(why, !fifo_ || why != "the reader went away");
    lock.lock();
    if (!sent && stopping_) return;
  }
}

}  // namespace tahlos
