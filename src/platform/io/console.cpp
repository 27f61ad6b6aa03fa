#include "platform/io/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/io/cp852.h"
#include "platform/runtime/halt.h"
#include "platform/input/pc_key.h"
#include "platform/runtime/signals.h"

namespace tahlos {

namespace {

bool UseColour() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  return isatty(STDOUT_FILENO) == 1;
}

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      RuntimeError(101, "write to standard output", std::strerror(errno));
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

bool coloured = false;  // an attribute was sent to the terminal

// --- terminal keys

// Raw mode lasts for one key call: between calls the terminal is as the user
// left it, and a signal in the middle puts it back before the program dies.
class RawMode {
 public:
  RawMode() {
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    TerminalInRawMode(saved, raw);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      TerminalInOwnMode();
      return;
    }
    saved_ = saved;
    active_ = true;
  }
  ~RawMode() {
    if (!active_) return;
    TerminalInOwnMode();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

constexpr uint8_t kEsc = 27;

// Scan codes of "ESC [ N ~".
uint8_t TildeKey(int n) {
  switch (n) {
    case 1: case 7: return 71;   // home
    case 2: return 82;           // ins
    case 3: return 83;           // del
    case 4: case 8: return 79;   // end
    case 5: return 73;           // pgup
    case 6: return 81;           // pgdn
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(59 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(64 + n - 17);
    case 23: return 133;
    case 24: return 134;
    default: return 0;
  }
}

// Scan codes of "ESC [ X" and "ESC O X".
uint8_t FinalKey(char c) {
  switch (c) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case 'Z': return 15;             // Shift+Tab
    case 'E': case 'G': case 'u': return 76;  // keypad 5
    default: return 0;
  }
}

// An extended key: 0, then its scan code. A key the PC has no code for is
// one all the same, with scan code 0: it answers "any key" and means nothing.
void PushExtended(std::vector<uint8_t>& out, uint8_t scan) {
  out.push_back(0);
  out.push_back(scan);
}

// Scan codes of Alt with a character key, 0 for none.
uint8_t AltKey(char c) {
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return LetterScanCode(c);
}

// A UTF-8 character at the start of bytes, as its code page 852 byte. Returns
// the bytes used, or 0 when it is cut short and more may come.
size_t DecodeCharacter(std::string_view bytes, std::vector<uint8_t>& out, bool more_may_come) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (Utf8Length(lead) == 1) {  // not UTF-8: the byte as the terminal sent it
    out.push_back(lead);
    return 1;
  }
  if (bytes.size() < Utf8Length(lead) && more_may_come) return 0;
  size_t used = 0;
  const auto byte = Cp852FromCodePoint(NextCodePoint(bytes, used));
  if (byte) {
    out.push_back(*byte);
  } else {
    PushExtended(out, 0);
  }
  return used;
}

// Decodes the key at the start of bytes. Returns the bytes used, or 0 when an
// escape sequence is still incomplete and more may come.
size_t DecodeOne(std::string_view bytes, std::vector<uint8_t>& out, bool more_may_come) {
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first >= 0x80) return DecodeCharacter(bytes, out, more_may_come);
  if (first != kEsc) {
    out.push_back(first);
    return 1;
  }
  // Cut short for good: the escape was a key of its own, the rest follows.
  auto incomplete = [&](size_t) -> size_t {
    if (more_may_come) return 0;
    out.push_back(kEsc);
    return 1;
  };
  if (bytes.size() < 2) return incomplete(1);
  const char second = bytes[1];
  if (second == 'O') {
    if (bytes.size() < 3) return incomplete(1);
    PushExtended(out, FinalKey(bytes[2]));
    return 3;
  }
  if (second != '[') {
    const auto alt = static_cast<uint8_t>(second);
    if (alt == kEsc || alt < 0x20 || alt == 0x7F) {  // Esc, then a key of its own
      out.push_back(kEsc);
      return 1;
    }
    // Alt with a key: the terminal puts an escape before it.
    if (alt >= 0x80) {
      std::vector<uint8_t> character;
      const size_t used = DecodeCharacter(bytes.substr(1), character, more_may_come);
      if (used == 0) return 0;
      PushExtended(out, 0);
      return 1 + used;
    }
    PushExtended(out, AltKey(second));
    return 2;
  }
  if (bytes.size() >= 3 && bytes[2] == '[') {  // the Linux console's F1..F5
    if (bytes.size() < 4) return incomplete(1);
    const char c = bytes[3];
    PushExtended(out, c >= 'A' && c <= 'E' ? static_cast<uint8_t>(59 + (c - 'A')) : 0);
    return 4;
  }
  int first_param = -1;
  bool private_form = false;  // parameters or intermediates no key sequence has
  for (size_t i = 2; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (first_param < 0) first_param = 0;
      if (first_param < 1000) first_param = first_param * 10 + (c - '0');
      continue;
    }
    if (c == ';') {
      if (first_param < 0) first_param = 0;
      first_param += 1000000;  // parameters after the first (modifiers) are ignored
      continue;
    }
    if (c >= 0x20 && c <= 0x3F) {
      private_form = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      const int n = first_param % 1000000;
      PushExtended(out, private_form ? 0 : c == '~' ? TildeKey(n) : FinalKey(c));
      return i + 1;
    }
    PushExtended(out, 0);  // broken off: one key without a code, the byte starts the next
    return i;
  }
  return incomplete(1);
}

class TerminalInput {
 public:
  bool KeyPressed() {
    if (!keys_.empty() || eof_) return true;
    if (isatty(STDIN_FILENO) == 1) {
      RawMode raw;
      FillTty(0);
    } else if (Readable(0)) {
      ReadPipeByte();
    }
    return !keys_.empty() || eof_;
  }

  uint8_t ReadKey() {
    if (keys_.empty() && !eof_) {
      if (isatty(STDIN_FILENO) == 1) {
        RawMode raw;
        while (keys_.empty() && !eof_) FillTty(-1);
      } else {
        while (keys_.empty() && !eof_) ReadPipeByte();
      }
    }
    if (keys_.empty()) return EndOfInputKey;
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

 bool Ended() const { return keys_.empty() && eof_; }

 private:
  static bool Readable(int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = ::poll(&p, 1, timeout_ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
  }

  // Reads what the terminal has (waiting up to timeout_ms for the first
  // byte) and decodes every complete key; an escape sequence cut short gets a
  // moment to arrive whole.
  void FillTty(int timeout_ms) {
    if (!Readable(timeout_ms)) return;
    if (!ReadChunk()) return;
    while (!pending_.empty()) {
      std::vector<uint8_t> out;
      size_t used = DecodeOne(pending_, out, true);
      if (used == 0) {
        if (Readable(50) && ReadChunk()) continue;
        used = DecodeOne(pending_, out, false);
      }
      keys_.insert(keys_.end(), out.begin(), out.end());
      pending_.erase(0, used);
    }
  }

  bool ReadChunk() {
    char buf[64];
    ssize_t n;
    do n = ::read(STDIN_FILENO, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  }

  void ReadPipeByte() {
    char b;
    ssize_t n;
    do n = ::read(STDIN_FILENO, &b, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1) keys_.push_back(static_cast<uint8_t>(b));
    else eof_ = true;
  }

  std::deque<uint8_t> keys_;
  std::string pending_;
  bool eof_ = false;
};

TerminalInput& Input() {
  static TerminalInput input;
  return input;
}

}  // namespace

void ResetTerminalInput() { Input() = TerminalInput(); }

void StartConsole() {
  signal(SIGPIPE, SIG_IGN);
  InstallStopHandlers();
}

void EndConsole() {
  if (coloured && UseColour()) {
    coloured = false;
    TerminalColoured(false);
    const std::string_view reset = "\x1b[0m";
    (void)!::write(STDOUT_FILENO, reset.data(), reset.size());
  }
}

void TextColor(int attribute) {
  if (!UseColour()) return;
  // The PC's order of colours (blue first) against ANSI's (red first).
  static constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  // The background is the PC's: black, so light text stays readable on a
  // terminal whose own background is light.
  const int a = attribute & 15;
  std::string seq = "\x1b[0;";
  seq += a < 8 ? '3' : '9';
  seq += kAnsi[a & 7];
  seq += ";4";
  seq += kAnsi[(attribute >> 4) & 7];
  seq += 'm';
  coloured = true;
  TerminalColoured(true);
  WriteAll(seq);
}

void ClrScr() {
  if (isatty(STDOUT_FILENO) == 1) WriteAll("\x1b[2J\x1b[H");
}

void Write(std::string_view text) { WriteAll(text); }

void WriteLn(std::string_view text) {
  std::string line(text);
  line += '\n';
  WriteAll(line);
}

bool TerminalKeyPressed() { return Input().KeyPressed(); }
uint8_t TerminalReadKey() { return Input().ReadKey(); }
bool TerminalInputEnded() { return Input().Ended(); }

std::vector<uint8_t> DecodeTerminalKeys(std::string_view bytes) {
  std::vector<uint8_t> out;
  while (!bytes.empty()) bytes.remove_prefix(DecodeOne(bytes, out, false));
  return out;
}

}  // namespace tahlos
