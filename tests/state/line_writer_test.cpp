// The state stream's writer: a FIFO's reader that is slow, late or gone
// never holds the writer's caller, and gets the newest state when it comes.
#include "state/line_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"

namespace tahlos {
namespace {

using namespace std::chrono_literals;

std::string Line(int n, size_t size = 40) {
  std::string line = "{\"seq\":" + std::to_string(n) + "}";
  line.resize(std::max(size, line.size()), ' ');
  return line + '\n';
}

// What a reader opening the FIFO now takes within a second (up to what is there).
std::string ReadFor(const std::string& fifo, std::chrono::milliseconds how_long) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  std::string got;
  const auto until = std::chrono::steady_clock::now() + how_long;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < until) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    if (n <= 0) std::this_thread::sleep_for(10ms);
    if (!got.empty() && got.back() == '\n' && n <= 0) break;
  }
  ::close(fd);
  return got;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> seqs;
  for (size_t at = text.find("\"seq\":"); at != std::string::npos; at = text.find("\"seq\":", at + 1))
    seqs.push_back(std::stoi(text.substr(at + 6)));
  return seqs;
}

class Fifo : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = test::MakeTempDir() + "/state.fifo";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  std::string fifo_;
};

TEST_F(Fifo, AReaderThatComesLateGetsTheNewestStateAtOnceAndTheNextReaderToo) {
  testing::internal::CaptureStderr();
  auto writer = std::make_unique<LineWriter>("TAHLOS_STATE", fifo_, true, 1 << 16);
  for (int n = 1; n <= 3; ++n) writer->Put(Line(n));
  EXPECT_EQ(Numbers(ReadFor(fifo_, 2000ms)), std::vector<int>{3});
  // The first reader has gone; the next one is taken with the state of then.
  writer->Put(Line(4));
  std::this_thread::sleep_for(300ms);
  writer->Put(Line(5));
  EXPECT_EQ(Numbers(ReadFor(fifo_, 2000ms)), std::vector<int>{5});
  writer.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the reader went away; the next reader gets the state"), std::string::npos) << err;
}

TEST_F(Fifo, AReaderThatFallsBehindLosesTheOldestLinesNotTheNewest) {
  const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testing::internal::CaptureStderr();
  auto writer = std::make_unique<LineWriter>("TAHLOS_STATE", fifo_, true, 32 * 1024);
  std::this_thread::sleep_for(300ms);  // the writer has found its reader
  // Far more than the pipe and the backlog hold, while nobody reads.
  const auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= 2000; ++n) writer->Put(Line(n, 1000));
  const auto handing_over = std::chrono::steady_clock::now() - start;
  std::string got;
  std::thread drain([&] {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n < 0) std::this_thread::sleep_for(5ms);
    }
  });
  writer.reset();  // the last lines go out while the reader reads
  drain.join();
  ::close(reader);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<int> seqs = Numbers(got);
  ASSERT_FALSE(seqs.empty());
  EXPECT_EQ(seqs.back(), 2000) << "the newest line is never the one left out";
  EXPECT_LT(seqs.size(), 2000u);
  EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
  EXPECT_LT(handing_over, 2s) << "handing lines over never waits for the reader";
  EXPECT_NE(err.find("the reader falls behind"), std::string::npos) << err;
}

}  // namespace
}  // namespace tahlos
