// The keyboard and mouse as the PC gave them to the show: button bits, key
// presses as character and scan code, and their names in input scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tahlos {

// Mouse button bits as the driver reports them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
// A click holds the button this long.
constexpr uint32_t kClickHoldMs = 50;

// One key press as the PC keyboard gives it: the character (code page 852) and
// the scan code. An extended key has character 0; the program then reads 0 and
// the scan code.
struct PcKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// A key by its script name: one printable character, or enter, esc, space,
// tab, backspace, ctrl+a..ctrl+z, alt+a..alt+z, f1..f12, up, down, left,
// right, home, end, pgup, pgdn, ins, del (names in any case).
std::optional<PcKey> PcKeyFromName(std::string_view name);
// The scan code of a letter key a..z (either case), 0 for other characters.
uint8_t LetterScanCode(char letter);

}  // namespace tahlos
