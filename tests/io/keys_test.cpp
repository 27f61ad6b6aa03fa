#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/console.h"

namespace tahlos {
namespace {

using Keys = std::vector<uint8_t>;

TEST(TerminalKeys, EveryKeyPressIsOneKey) {
  struct Case {
    const char* bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"a", {'a'}},
      {"\r", {13}},
      {"\x1b[A", {0, 72}},    {"\x1b[B", {0, 80}},   {"\x1b[D", {0, 75}},   {"\x1b[C", {0, 77}},
      {"\x1bOA", {0, 72}},    {"\x1b[H", {0, 71}},   {"\x1b[F", {0, 79}},   {"\x1b[1~", {0, 71}},
      {"\x1b[4~", {0, 79}},   {"\x1b[5~", {0, 73}},  {"\x1b[6~", {0, 81}},  {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},   {"\x1bOP", {0, 59}},   {"\x1bOS", {0, 62}},   {"\x1b[[A", {0, 59}},
      {"\x1b[[E", {0, 63}},   {"\x1b[11~", {0, 59}}, {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}},
      {"\x1b[21~", {0, 68}},  {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}},
      {"\x1b[1;5A", {0, 72}},                           // a modifier does not change the key
      {"\x1b", {27}},                                   // a lone escape is the Esc key
      {"\x1b\x1b", {27, 27}},
      {"\x1b\r", {27, 13}},                             // escape before a control key
      {"q\x1b[Bw", {'q', 0, 80, 'w'}},
      // Alt with a key: the terminal sends an escape before it.
      {"\x1bx", {0, 45}},     {"\x1bX", {0, 45}},     {"\x1bq", {0, 16}},    {"\x1bm", {0, 50}},
      {"\x1b" "1", {0, 120}},    {"\x1b" "9", {0, 128}},    {"\x1b" "0", {0, 129}},   {"\x1b-", {0, 130}},
      {"\x1b=", {0, 131}},
      // Keys the PC has a code for beside the arrows.
      {"\x1b[Z", {0, 15}},                               // Shift+Tab
      {"\x1b[E", {0, 76}},    {"\x1b[G", {0, 76}},    {"\x1bOu", {0, 76}},   // keypad 5
      // A sequence of no PC key is one key without a code.
      {"\x1b[99~", {0, 0}},   {"\x1b[1;5Y", {0, 0}},  {"\x1bOz", {0, 0}},    {"\x1b[[Z", {0, 0}},
      {"\x1b.", {0, 0}},      {"\x1b\xC3\xA1", {0, 0}},                      // Alt+.  Alt+a-acute
      {"\x1b[?1;2c", {0, 0}},                                                   // a terminal's report
      // UTF-8 characters as their code page 852 byte, one key each.
      {"\xC3\xA1", {0xA0}},   {"\xC4\x9B", {0xD8}},   {"\xC5\xA1", {0xE7}},   {"\xC4\x8C", {0xAC}},
      {"\xC5\xAF", {0x85}},   {"\xE2\x96\x88", {0xDB}},                       // u-ring, full block
      {"a\xC5\xBE" "b", {'a', 0xA7, 'b'}},
      {"\xE2\x82\xAC", {0, 0}},                         // euro sign: outside the code page
      {"\xF0\x9F\x98\x80", {0, 0}},                     // an emoji, four bytes
      {"\xC5", {0, 0}},                                  // cut short for good
      {"\xA0", {0xA0}},                                  // a byte that starts no sequence
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTerminalKeys(c.bytes), c.keys) << "bytes of " << (c.bytes + 1);
}

// Runs fn with standard input on fd and a fresh terminal reader.
void WithStdin(int fd, const std::function<void()>& fn) {
  const int saved = dup(STDIN_FILENO);
  dup2(fd, STDIN_FILENO);
  ResetTerminalInput();
  fn();
  dup2(saved, STDIN_FILENO);
  close(saved);
  ResetTerminalInput();
}

TEST(TerminalKeys, APipeGivesOneByteAKeyAndEndOfInputAsEnter) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "a\x1b[A", 4), 4);
  close(p[1]);
  Keys got;
  WithStdin(p[0], [&] {
    EXPECT_TRUE(TerminalKeyPressed());
    for (int i = 0; i < 6; ++i) got.push_back(TerminalReadKey());
    EXPECT_TRUE(TerminalKeyPressed()) << "the end of input stays a key";
  });
  close(p[0]);
  EXPECT_EQ(got, (Keys{'a', 27, '[', 'A', EndOfInputKey, EndOfInputKey}));
}

TEST(TerminalKeys, ATerminalGivesRawKeysAndGetsItsModeBack) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  Keys got;
  // The user types (without Enter) once the program waits in raw mode: only
  // a raw terminal hands these keys over one by one.
  std::thread typist([&] {
    termios now;
    do {
      std::this_thread::yield();
      tcgetattr(slave, &now);
    } while (now.c_lflag & ICANON);
    const std::string typed = "x\x1b[A\x1bOP\x1b[24~\r\xC3\xA1\x1bx\x1b[Z\x1b[E\xC4\x9B";
    EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  });
  WithStdin(slave, [&] {
    for (int i = 0; i < 16; ++i) got.push_back(TerminalReadKey());
  });
  typist.join();
  EXPECT_EQ(got, (Keys{'x', 0, 72, 0, 59, 0, 134, 13, 0xA0, 0, 45, 0, 15, 0, 76, 0xD8}));
  WithStdin(slave, [] { EXPECT_FALSE(TerminalKeyPressed()) << "nothing more typed"; });
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Nothing was echoed while the keys were read.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char echo[64];
  EXPECT_LE(read(master, echo, sizeof echo), 0);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tahlos
