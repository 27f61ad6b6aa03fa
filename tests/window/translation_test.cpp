// The window host's pure translations: key events to PC codes, text input to
// code page 852, the video driver rule and the window scale.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/script.h"
#include "platform/io/cp852.h"
#include "platform/host/window_host.h"

namespace tahlos {
namespace {

using Bytes = std::vector<uint8_t>;

// One row gives a key-down event as SDL reports it and the PC code it must become. An empty
// expected value means the key-down yields no code at all, which is a different result from
// PcKey{0, n}: there the zero character marks a key known by its scan code.
struct KeyCase {
  const char* name;  // the key's name in an input script, or a label
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint16_t mods;
  std::optional<PcKey> expected;
};

class KeyDownTest : public ::testing::TestWithParam<KeyCase> {};

// Each row runs as a test of its own. The check of has_value() is an ASSERT and comes first, since
// the lines after it dereference both optionals and an empty one must not get that far.
TEST_P(KeyDownTest, GivesPcCodes) {
  const KeyCase& c = GetParam();
  const auto got = PcKeyFromKeyDown(c.scancode, c.keycode, c.mods);
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  // Both sides are empty here. Leaving now matters for the row "space": it is also a script name
  // with a code, and the comparison below would dereference the empty result.
  if (!got) return;
  EXPECT_EQ(got->ascii, c.expected->ascii);
  EXPECT_EQ(got->scan, c.expected->scan);
  // A typed key and the same key in a script are one and the same code.
  if (const auto scripted = PcKeyFromName(c.name)) {
    // Labels that PcKeyFromName does not know give an empty optional and skip this comparison, so
    // a misspelt script name in the table passes without being compared.
    EXPECT_EQ(*got, *scripted);
  }
}

// Ctrl with a letter gives the letter's place in the alphabet, so q, the 17th, gives 17 with the
// scan code 16 of its key. Alt with the same letter keeps the 16 but has character 0. With both
// held Alt wins: X gives {0, 45}, not character 24. KMOD_MODE marks AltGr, which types characters
// on many layouts, so those rows expect nothing even though KMOD_RALT is set too.
const KeyCase kKeyCases[] = {
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, PcKey{13, 28}},
    {"keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, PcKey{13, 28}},
    {"esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, PcKey{27, 1}},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, PcKey{8, 14}},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, PcKey{9, 15}},
    {"ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, PcKey{1, 30}},
    {"ctrl+q", SDL_SCANCODE_Q, SDLK_q, KMOD_RCTRL, PcKey{17, 16}},
    {"ctrl_shift_z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, PcKey{26, 44}},
    // A German layout: the key in the place of Y types z; the letter counts.
    {"ctrl_z_qwertz", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, PcKey{26, 44}},
    {"alt+a", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, PcKey{0, 30}},
    {"alt+q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, PcKey{0, 16}},
    {"alt+m", SDL_SCANCODE_M, SDLK_m, KMOD_RALT, PcKey{0, 50}},
    {"alt+z", SDL_SCANCODE_Z, SDLK_z, KMOD_LALT, PcKey{0, 44}},
    {"alt_before_ctrl", SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL, PcKey{0, 45}},
    {"f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, PcKey{0, 59}},
    {"f2", SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, PcKey{0, 60}},
    {"f10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, PcKey{0, 68}},
    {"f11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, PcKey{0, 133}},
    {"f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, PcKey{0, 134}},
    {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, PcKey{0, 72}},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, PcKey{0, 80}},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, PcKey{0, 75}},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, PcKey{0, 77}},
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, PcKey{0, 71}},
    {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, PcKey{0, 79}},
    {"pgup", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, PcKey{0, 73}},
    {"pgdn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, PcKey{0, 81}},
    {"ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, PcKey{0, 82}},
    {"del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, PcKey{0, 83}},
    {"shift_up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, PcKey{0, 72}},
    // Characters come from text input, not from the key-down.
    {"plain_letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, std::nullopt},
    {"shifted_letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, std::nullopt},
    {"shift_equals_is_plus", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT, std::nullopt},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, std::nullopt},
    {"digit", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, std::nullopt},
    {"ctrl_digit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, std::nullopt},
    {"ctrl_0", SDL_SCANCODE_0, SDLK_0, KMOD_RCTRL, std::nullopt},
    {"ctrl_shift_2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL | KMOD_LSHIFT, std::nullopt},
    // Alt with the number row gives scan codes 120..131, by the key's place:
    // on a Czech layout the key of 1 types a plus sign.
    {"alt_1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, PcKey{0, 120}},
    {"alt_5", SDL_SCANCODE_5, SDLK_5, KMOD_RALT, PcKey{0, 124}},
    {"alt_9", SDL_SCANCODE_9, SDLK_9, KMOD_LALT, PcKey{0, 128}},
    {"alt_0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, PcKey{0, 129}},
    {"alt_minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT, PcKey{0, 130}},
    {"alt_equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, PcKey{0, 131}},
    {"alt_1_czech", SDL_SCANCODE_1, SDLK_PLUS, KMOD_LALT, PcKey{0, 120}},
    {"altgr_digit", SDL_SCANCODE_2, SDLK_2, KMOD_MODE | KMOD_RALT, std::nullopt},
    // The keypad with NumLock off: arrows and editing keys; with it on its
    // digits come as text input.
    {"keypad_home", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, PcKey{0, 71}},
    {"keypad_up", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, PcKey{0, 72}},
    {"keypad_pgup", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, PcKey{0, 73}},
    {"keypad_left", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, PcKey{0, 75}},
    {"keypad_centre", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, PcKey{0, 76}},
    {"keypad_right", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LSHIFT, PcKey{0, 77}},
    {"keypad_end", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, PcKey{0, 79}},
    {"keypad_down", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, PcKey{0, 80}},
    {"keypad_pgdn", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, PcKey{0, 81}},
    {"keypad_ins", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, PcKey{0, 82}},
    {"keypad_del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, PcKey{0, 83}},
    {"keypad_8_numlock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, std::nullopt},
    {"keypad_0_numlock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, std::nullopt},
    {"altgr_letter", SDL_SCANCODE_Q, SDLK_q, KMOD_MODE | KMOD_RALT, std::nullopt},
    {"shift_alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    {"ctrl_alone", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, std::nullopt},
};

// GoogleTest refuses a '+' in a parameter name, so "ctrl+a" is listed as "ctrl_a". Names must also
// stay unique after this change: rows called "ctrl+z" and "ctrl_z" would collide. Another sign in
// a row's name, such as a minus, would need a replacement here as well.
std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& param) {
  std::string name = param.param.name;
  for (char& ch : name) {
    if (ch == '+') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDownTest, ::testing::ValuesIn(kKeyCases), KeyCaseName);

// Zero means that the key is no clicker key and stands for no button. The keypad's 3 belongs
// there, although with NumLock off the key table above turns it into the same Page Down code, {0,
// 81}.
TEST(ClickerKeys, ForwardIsTheRightButtonBackTheLeft) {
  struct Case {
    SDL_Scancode scancode;
    int button;
  };
  // Each element names its type because a bare braced list gives the loop nothing to deduce the
  // element type from.
  for (const Case& c : {Case{SDL_SCANCODE_PAGEDOWN, kRightButton}, Case{SDL_SCANCODE_RIGHT, kRightButton},
                        Case{SDL_SCANCODE_PAGEUP, kLeftButton}, Case{SDL_SCANCODE_LEFT, kLeftButton},
                        Case{SDL_SCANCODE_UP, 0}, Case{SDL_SCANCODE_SPACE, 0}, Case{SDL_SCANCODE_KP_3, 0}}) {
    EXPECT_EQ(ClickerButton(c.scancode), c.button) << SDL_GetScancodeName(c.scancode);
  }
}

// PcKeyFromChar returns a plain PcKey, with no empty case. Upper case shares the scan code of its
// key: 'M' has the same 50 as Alt+M in the key table. The extra parentheses around PcKey{...} keep
// the macro from splitting its arguments at the comma inside the braces.
TEST(TypedCharacter, CarriesTheScanCodeOfItsKey) {
  EXPECT_EQ(PcKeyFromChar('q'), (PcKey{'q', 16}));
  EXPECT_EQ(PcKeyFromChar('M'), (PcKey{'M', 50}));
  EXPECT_EQ(PcKeyFromChar(' '), *PcKeyFromName("space"));
  EXPECT_EQ(PcKeyFromChar('+'), *PcKeyFromName("+"));
  // A character of the upper half must come through unchanged; its scan code is left open here.
  EXPECT_EQ(PcKeyFromChar(0x9F).ascii, 0x9F);
}

// The text is UTF-8 and ends at its first zero byte, so a row cannot hold a NUL character. Empty
// expected bytes mean that the whole text is dropped.
struct TextCase {
  const char* text;
  Bytes expected;
};

TEST(TextInput, ConvertsToCodePage852) {
  // Some literals are split, as in "\xC5" "a", because a and b are hex digits and would otherwise
  // be read as part of the escape. In that row the lead byte 0xC5 lacks its second byte; it is
  // dropped alone and the letter after it survives.
  const TextCase cases[] = {
      {"+", {'+'}},
      {"-", {'-'}},
      {"a", {'a'}},
      {"A", {'A'}},
      {" ", {' '}},
      {"~", {'~'}},
      {"\xC3\xA1", {0xA0}},          // á
      {"\xC4\x8D", {0x9F}},          // č
      {"\xC4\x8C", {0xAC}},          // Č
      {"\xC5\x99", {0xFD}},          // ř
      {"\xC5\x98", {0xFC}},          // Ř
      {"\xC5\xBE", {0xA7}},          // ž
      {"\xC4\x9B", {0xD8}},          // ě
      {"\xC5\xAF", {0x85}},          // ů
      {"\xC3\xBD", {0xEC}},          // ý
      {"\xC5\xA1", {0xE7}},          // š
      {"\xC3\x87", {0x80}},          // Ç, the first of the upper half
      {"\xC2\xA0", {0xFF}},          // no-break space, the last
      {"\xE2\x96\x88", {0xDB}},      // full block, three bytes
      {"a\xC5\xA1" "b", {'a', 0xE7, 'b'}},
      {"\xE2\x82\xAC", {}},          // euro sign: not in the code page
      {"\xF0\x9F\x98\x80", {}},      // emoji, four bytes
      {"\x7F", {}},                  // delete is no character
      {"\x01", {}},
      {"\xC5", {}},                  // cut-off sequence
      {"\xC5" "a", {'a'}},           // broken sequence, then a letter
      {"\xFF" "b", {'b'}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp852FromUtf8(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(TextInput, EveryUpperHalfByteHasOneCodePoint) {
  // Encode each byte's code point back as UTF-8 by going through the
  // decoder's inverse: a two- or three-byte sequence must give the byte.
  int found = 0;
  // The range starts past ASCII and ends after the box and block characters, such as the full
  // block at 0x2588. It stays below the surrogates, so each value can be encoded as plain UTF-8.
  for (uint32_t cp = 0x80; cp < 0x2600; ++cp) {
    std::string s;
    // Two bytes hold up to 11 bits. For š, 0x161, the upper bits give 0xC0 | 5 = 0xC5 and the
    // lower six 0x80 | 0x21 = 0xA1, the pair used in the table above.
    if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes split the value into 4, 6 and 6 bits: 0x2588 gives 0xE2, 0x96, 0x88.
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    const Bytes got = Cp852FromUtf8(s);
    // An ASSERT, so that a faulty conversion ends the loop at its first bad code point and does
    // not report thousands of them.
    ASSERT_LE(got.size(), 1u) << "code point " << cp;
    if (!got.empty()) {
      // A character outside ASCII must not be replaced by a similar one from the lower half, such
      // as a plain letter for an accented one.
      EXPECT_GE(got[0], 0x80) << "code point " << cp;
      ++found;
    }
  }
  EXPECT_EQ(found, 128);  // one code point for each byte 128..255
}

// The driver is the name of the one in use; requested is the user's list of names, separated by
// commas, and empty when nothing was asked for.
struct DriverCase {
  const char* driver;
  const char* requested;
  bool shows;
};

// The offscreen and dummy drivers show nothing, so they pass when the request names them and fail
// otherwise. The rows fix how names match: anywhere in the list, without regard to case, and as
// whole names, so "offscreenx" does not admit "offscreen". An empty driver name is refused.
TEST(VideoDriver, AcceptsOnlyDriversThatShowAWindow) {
  const DriverCase cases[] = {
      {"x11", "", true},
      {"wayland", "", true},
      {"kmsdrm", "", true},
      {"x11", "x11", true},
      {"offscreen", "", false},
      {"dummy", "", false},
      {"evdev", "", false},
      {"offscreen", "x11", false},
      {"offscreen", "offscreen", true},
      {"dummy", "dummy", true},
      {"dummy", "DUMMY", true},
      {"offscreen", "wayland,offscreen", true},
      {"offscreen", "wayland,x11", false},
      {"offscreen", "offscreenx", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoDriverShowsWindow(c.driver, c.requested), c.shows)
        << "driver '" << c.driver << "' requested '" << c.requested << "'";
  }
}

// The picture is 640x480, and the smaller of the two whole quotients counts: 1920x1080 gives 3
// across and 2 down, so 2. The result never drops below 1 in these rows, even where the picture
// does not fit (800x400) or the size is 0x0.
TEST(WindowScale, LargestWholeFactorThatFits) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {
      {1280, 1024, 2}, {1920, 1080, 2}, {1920, 1440, 3}, {2560, 1400, 2},
      {3840, 2160, 4}, {640, 480, 1},   {639, 480, 1},   {800, 400, 1},
      {0, 0, 1},       {1279, 2000, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittingScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
  }
}

// Displays are counted from 0. The operator gets display 0 unless the show is there and a second
// display exists; with a single display, or none reported, both get 0.
TEST(WindowDisplays, TheShowWhereAskedTheOperatorElsewhere) {
  struct Case {
    std::optional<int> asked;
    int displays, show, operator_display;
  };
  const Case cases[] = {
      {std::nullopt, 1, 0, 0},  // one display holds both
      {std::nullopt, 2, 1, 0},  // the last one by default, the operator on the first
      {std::nullopt, 3, 2, 0},
      {0, 2, 0, 1},             // the show on the first: the operator on the second
      {1, 3, 1, 0},
      {5, 2, 1, 0},             // a display that is not there: the last
      {0, 0, 0, 0},             // no display reported: the first
  };
  for (const auto& c : cases) {
    // The operator's display is worked out from the display the show really got, not from the one
    // asked for: 5 of 2 displays becomes 1, which leaves 0 for the operator.
    const int show = ShowDisplay(c.asked, c.displays);
    // In the message -1 stands for a row that asked for no display.
    EXPECT_EQ(show, c.show) << c.displays << " displays, asked " << c.asked.value_or(-1);
    EXPECT_EQ(OperatorDisplay(show, c.displays), c.operator_display) << c.displays << " displays, show on " << show;
  }
}

// An empty string means no objection. Valid numbers run from 0 to one less than the count, so 1 of
// 2 is accepted and 2 of 2 refused. ShowDisplay falls back to the last display for such a number;
// this function supplies the words that tell the user.
TEST(WindowDisplays, ADisplayThatIsNotThereIsRefusedInOneLine) {
  EXPECT_EQ(ShowDisplayRefusal(std::nullopt, 1), "");
  EXPECT_EQ(ShowDisplayRefusal(0, 1), "");
  EXPECT_EQ(ShowDisplayRefusal(1, 2), "");
  EXPECT_EQ(ShowDisplayRefusal(9, 1), "TAHLOS_SHOW_DISPLAY: '9' names no display here (there is one: 0)");
  EXPECT_EQ(ShowDisplayRefusal(2, 2), "TAHLOS_SHOW_DISPLAY: '2' names no display here (there are 2: 0..1)");
}

// Without a show box the operator's window has the display to itself. With one it goes on the side
// with more room, at most kLargest in size, and is hidden if neither side can hold kSmallest or
// the show is fullscreen.
TEST(WindowDisplays, TheOperatorsWindowBesideTheShowOrHidden) {
  constexpr Box kLargest{0, 0, 1280, 800}, kSmallest{0, 0, 640, 400};
  struct Case {
    const char* what;
    Box usable;
    std::optional<Box> show;
    bool fullscreen;
    Box box;
    bool hidden;
  };
  // The gap to the show is 16 pixels. On the right: the show ends at 960 + 640 = 1600, so the
  // window starts at 1616 and has 2560 - 1616 = 944 left. On the left: 1800 - 16 = 1784 pixels are
  // free, the width is capped at 1280, and the window starts at 1784 - 1280 = 504. With no room
  // each side has 320 - 16 = 304, less than 640. A hidden window still gets a box, kLargest
  // centred: (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140.
  const Case cases[] = {
      {"a display of its own", {1280, 0, 1280, 770}, std::nullopt, false, {1280, 0, 1280, 770}, false},
      {"a small display of its own", {0, 0, 1024, 768}, std::nullopt, false, {0, 0, 1024, 768}, false},
      {"beside, on the right", {0, 0, 2560, 800}, Box{960, 160, 640, 480}, false, {1616, 0, 944, 800}, false},
      {"beside, on the left, the larger side", {0, 0, 2560, 800}, Box{1800, 160, 640, 480}, false,
       {504, 0, 1280, 800}, false},
      {"no room", {0, 0, 1920, 1080}, Box{320, 60, 1280, 960}, false, {320, 140, 1280, 800}, true},
      {"fullscreen", {0, 0, 2560, 800}, Box{0, 0, 2560, 800}, true, {640, 0, 1280, 800}, true},
  };
  for (const Case& c : cases) {
    const OperatorPlace place = PlaceOperatorWindow(c.usable, c.show, c.fullscreen, kLargest, kSmallest);
    EXPECT_EQ(place.box, c.box) << c.what << ": " << place.box.x << "," << place.box.y << " " << place.box.w << "x"
                                << place.box.h;
    EXPECT_EQ(place.hidden, c.hidden) << c.what;
    // The line of text is there exactly when the window is hidden, so the operator is told about a
    // window that cannot be seen.
    EXPECT_EQ(place.line.empty(), !c.hidden) << c.what;
    // A hidden window is left out because its centred box may lie over the show, as in the "no
    // room" row. For the others this checks the rule itself, apart from the expected numbers: the
    // boxes may touch but not overlap sideways.
    if (c.show && !place.hidden) {
      EXPECT_TRUE(place.box.Right() <= c.show->x || place.box.x >= c.show->Right()) << c.what << ": over the show";
    }
  }
}

}  // namespace
}  // namespace tahlos
