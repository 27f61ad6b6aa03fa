// The window's keys as the PC's: SDL key events into PC BIOS codes.
#include <SDL.h>

#include <optional>

#include "platform/host/window_host.h"
#include "platform/input/pc_key.h"

namespace tahlos {

namespace {

// Pairs a place on the keyboard with the scan code to report. ExtendedOf adds the character 0, so
// the tables hold no characters.
struct ExtendedKey {
  SDL_Scancode scancode;
  uint8_t scan;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F2, 60},     {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},      {SDL_SCANCODE_F5, 63},     {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},      {SDL_SCANCODE_F8, 66},     {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_F11, 133},   {SDL_SCANCODE_F12, 134},
    {SDL_SCANCODE_HOME, 71},    {SDL_SCANCODE_UP, 72},     {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_LEFT, 75},    {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_DOWN, 80},    {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83},
};

// The keypad with NumLock off: the arrows and editing keys (5 is the
// keypad's own centre key).
constexpr ExtendedKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
};

// Alt with a key of the number row, by its place on the keyboard.
constexpr ExtendedKey kAltNumberRow[] = {
    {SDL_SCANCODE_1, 120}, {SDL_SCANCODE_2, 121}, {SDL_SCANCODE_3, 122},
    {SDL_SCANCODE_4, 123}, {SDL_SCANCODE_5, 124}, {SDL_SCANCODE_6, 125},
    {SDL_SCANCODE_7, 126}, {SDL_SCANCODE_8, 127}, {SDL_SCANCODE_9, 128},
    {SDL_SCANCODE_0, 129}, {SDL_SCANCODE_MINUS, 130}, {SDL_SCANCODE_EQUALS, 131},
};

// SDL numbers this row 1 to 9 and then 0, so the range ends at SDL_SCANCODE_0. Minus and equals
// lie outside it, though kAltNumberRow has them.
bool IsNumberRow(int scancode) { return scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0; }

// The table comes as a reference to its array type, so the loop knows the length of each of the
// three tables.
std::optional<PcKey> ExtendedOf(const auto& table, int scancode) {
  for (const ExtendedKey& k : table) {
    if (k.scancode == scancode) return PcKey{0, k.scan};
  }
  return std::nullopt;
}

struct ControlKey {
  SDL_Keycode keycode;
  PcKey key;
};

// Matched by keycode, not by scancode, so these keys follow the user's keyboard layout.
constexpr ControlKey kControlKeys[] = {
    {SDLK_RETURN, {13, 28}}, {SDLK_KP_ENTER, {13, 28}}, {SDLK_ESCAPE, {27, 1}},
    {SDLK_BACKSPACE, {8, 14}}, {SDLK_TAB, {9, 15}},
};

// A presentation clicker's keys: forward goes on, back pauses.
struct ClickerKey {
  SDL_Scancode scancode;
  int button;
};

constexpr ClickerKey kClickerKeys[] = {
    {SDL_SCANCODE_PAGEDOWN, kRightButton}, {SDL_SCANCODE_RIGHT, kRightButton},
    {SDL_SCANCODE_PAGEUP, kLeftButton},    {SDL_SCANCODE_LEFT, kLeftButton},
};

}  // namespace

// The four keys here are also in kExtendedKeys, so PcKeyFromKeyDown gives a key for them too. A
// caller that wants the button must ask here first. 0 can mean none because the button bits start
// at 1.
int ClickerButton(int scancode) {
  for (const ClickerKey& k : kClickerKeys) {
    if (k.scancode == scancode) return k.button;
  }
  return 0;
}

std::optional<PcKey> PcKeyFromKeyDown(int scancode, int32_t keycode, uint16_t mods) {
  // Looked up before any modifier is tested, so F1 gives {0, 59} with or without Alt or Ctrl.
  if (auto key = ExtendedOf(kExtendedKeys, scancode)) return key;
  if ((mods & KMOD_NUM) == 0) {
    if (auto key = ExtendedOf(kKeypadKeys, scancode)) return key;
  }
  const bool letter = keycode >= SDLK_a && keycode <= SDLK_z;
  // KMOD_MODE is AltGr. While it is set Alt does not count, because the key then types a
  // character.
  const bool alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0;
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  // Comes before the Ctrl test, so Ctrl+Alt+1 gives {0, 120}. A key that the layout makes a letter
  // is left to the letter branch.
  if (alt && !letter) {
    if (auto key = ExtendedOf(kAltNumberRow, scancode)) return key;
  }
  if (ctrl && IsNumberRow(scancode)) return std::nullopt;  // the PC has no Ctrl+digit
  if (letter) {
    const char c = static_cast<char>(keycode);
    // Alt wins over Ctrl: with both held, A gives {0, 30}.
    if (alt) return PcKey{0, LetterScanCode(c)};
    // Ctrl+C gives {3, 46}: the character is the letter's place in the alphabet, the scan code
    // stays the letter's own.
    if (ctrl) return PcKey{static_cast<uint8_t>(keycode - SDLK_a + 1), LetterScanCode(c)};
    // A plain letter comes as text input, so returning a key here as well would type it twice.
    return std::nullopt;
  }
  for (const auto& k : kControlKeys) {
    if (k.keycode == keycode) return k.key;
  }
  return std::nullopt;
}

PcKey PcKeyFromChar(uint8_t c) {
  constexpr uint8_t kSpaceScan = 57;
  // LetterScanCode knows letters only, so the space needs its own code. Digits, signs and accented
  // letters get scan code 0: '1' becomes {49, 0}.
  return PcKey{c, c == ' ' ? kSpaceScan : LetterScanCode(static_cast<char>(c))};
}

bool ModifiesKeys(uint16_t mods) {
  const bool alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0;
  return alt || (mods & KMOD_CTRL) != 0;
}

}  // namespace tahlos
