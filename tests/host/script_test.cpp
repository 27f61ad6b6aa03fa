/*
 * Pins down the input script language, from the name of a key to a parsed action. The key tests
 * compare the ascii and scan codes that PcKeyFromName gives; the parse tests hand whole texts to
 * ParseScript, which fills a Script with timed actions and cue triggers, or returns false with an
 * error naming the line. A key action in a script carries the same pair of codes.
 */
#include "platform/input/script.h"

#include <gtest/gtest.h>

namespace tahlos {
namespace {

using Kind = ScriptAction::Kind;

TEST(ScriptKeys, CodesAsTheKeyboardGivesThem) {
  struct Case {
    const char* name;
    uint8_t ascii, scan;
  };
  // Digits and signs have scan 0, while function and arrow keys have ascii 0 and only a scan code.
  // Case does not matter in names such as ESC, but a single letter keeps its own: a and A share
  // scan 30 and differ in ascii.
  const Case cases[] = {
      {"a", 'a', 30},         {"A", 'A', 30},        {"3", '3', 0},        {"+", '+', 0},
      {"-", '-', 0},          {"#", '#', 0},         {"enter", 13, 28},    {"ESC", 27, 1},
      {"space", 32, 57},      {"tab", 9, 15},        {"backspace", 8, 14}, {"ctrl+a", 1, 30},
      {"ctrl+q", 17, 16},     {"Ctrl+Z", 26, 44},    {"alt+a", 0, 30},     {"alt+m", 0, 50},
      {"alt+q", 0, 16},       {"f1", 0, 59},         {"f10", 0, 68},       {"F11", 0, 133},
      {"f12", 0, 134},        {"up", 0, 72},         {"down", 0, 80},      {"left", 0, 75},
      {"right", 0, 77},       {"home", 0, 71},       {"end", 0, 79},       {"pgup", 0, 73},
      {"pgdn", 0, 81},        {"ins", 0, 82},        {"del", 0, 83},
  };
  for (const Case& c : cases) {
    auto key = PcKeyFromName(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->ascii, c.ascii) << c.name;
    EXPECT_EQ(key->scan, c.scan) << c.name;
  }
}

TEST(ScriptKeys, EveryFunctionKeyInOrder) {
  for (int n = 1; n <= 10; ++n) {
    auto key = PcKeyFromName("f" + std::to_string(n));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ascii, 0);
    // f1 is 59 and f10 is 68. The loop ends there because f11 and f12 leave the run, at 133 and
    // 134.
    EXPECT_EQ(key->scan, 58 + n);
  }
}

TEST(ScriptKeys, CtrlLettersRunOneToTwentySix) {
  for (char c = 'a'; c <= 'z'; ++c) {
    auto key = PcKeyFromName(std::string("ctrl+") + c);
    ASSERT_TRUE(key) << c;
    EXPECT_EQ(key->ascii, c - 'a' + 1);
    // The ascii code alone is not enough: ctrl+m gives 13, the same as enter, so the scan code has
    // to be there to tell them apart.
    EXPECT_NE(key->scan, 0) << c;
  }
}

TEST(ScriptKeys, UnknownNames) {
  // Near misses: the whole name must match, so one letter too many, a prefix without its letter or
  // a number past f12 gives no key.
  for (const char* name : {"", "f13", "f0", "ctrl+1", "alt+", "ctrl+ab", "enterr", " ", "\x7f"})
    EXPECT_FALSE(PcKeyFromName(name).has_value()) << "'" << name << "'";
}

TEST(ScriptParse, GoodLines) {
  const char* text =
      "# a comment line\n"
      "\n"
      "at 100 click left\n"
      "at 250 press right   # trailing comment\n"
      "  at 300 release middle\n"
      "at 0 move 639 479\n"
      "at 5 key ctrl+q\n"
      "at 6 key #\n"
      "at 7 shot board-1\n"
      "on POZOR.WAV key 3\n"
      "on 7.WAV 2 +150 click right\n"
      "on Smich.WAV +20 move 270 100\n";
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript(text, script, error)) << error;
  // Twelve lines, less the comment and the blank one, leave seven timed actions and three
  // triggers.
  ASSERT_EQ(script.timed.size(), 7u);
  ASSERT_EQ(script.triggers.size(), 3u);

  EXPECT_EQ(script.timed[0].at_ms, 100u);
  EXPECT_EQ(script.timed[0].action.kind, Kind::Click);
  EXPECT_EQ(script.timed[0].action.button, kLeftButton);
  EXPECT_EQ(script.timed[0].line, 3);
  EXPECT_EQ(script.timed[1].action.kind, Kind::Press);
  EXPECT_EQ(script.timed[1].action.button, kRightButton);
  EXPECT_EQ(script.timed[2].action.kind, Kind::Release);
  EXPECT_EQ(script.timed[2].action.button, kMiddleButton);
  EXPECT_EQ(script.timed[3].action.kind, Kind::Move);
  EXPECT_EQ(script.timed[3].action.x, 639);
  EXPECT_EQ(script.timed[3].action.y, 479);
  EXPECT_EQ(script.timed[4].action.key, (PcKey{17, 16}));
  // A # standing as the key's name is the key, although the same sign begins a comment after a
  // finished action.
  EXPECT_EQ(script.timed[5].action.key.ascii, '#');
  EXPECT_EQ(script.timed[6].action.kind, Kind::Shot);
  EXPECT_EQ(script.timed[6].action.name, "board-1");

  EXPECT_EQ(script.triggers[0].suffix, "POZOR.WAV");
  // With neither a count nor a +delay, a trigger means the first matching cue and no wait.
  EXPECT_EQ(script.triggers[0].nth, 1);
  EXPECT_EQ(script.triggers[0].delay_ms, 0u);
  EXPECT_EQ(script.triggers[0].action.key.ascii, '3');
  EXPECT_EQ(script.triggers[1].suffix, "7.WAV");
  EXPECT_EQ(script.triggers[1].nth, 2);
  EXPECT_EQ(script.triggers[1].delay_ms, 150u);
  EXPECT_EQ(script.triggers[1].action.button, kRightButton);
  EXPECT_EQ(script.triggers[2].nth, 1);
  EXPECT_EQ(script.triggers[2].delay_ms, 20u);
  EXPECT_EQ(script.triggers[2].action.kind, Kind::Move);
}

TEST(ScriptParse, BadLinesNameTheirLine) {
  struct Case {
    const char* line;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {"at 100 klik left", "unknown action 'klik'"},
      {"at 100 click", "missing argument"},
      {"at 100 click up", "unknown button 'up'"},
      {"at 100 click left now", "too many arguments"},
      {"at -5 click left", "time"},
      {"at soon click left", "time"},
      {"at 100", "missing action"},
      {"at 99999999999 key a", "time"},
      {"at 1 move 640 10", "bad position"},
      {"at 1 move 10 -1", "bad position"},
      {"at 1 move 10", "missing argument"},
      {"at 1 key enterr", "unknown key 'enterr'"},
      {"at 1 key", "missing argument"},
      {"at 1 shot ../x", "bad shot name"},
      {"on", "cue name"},
      {"on POZOR.WAV", "missing action"},
      {"on POZOR.WAV 0 key a", "bad cue count"},
      {"on POZOR.WAV 2x key a", "bad cue count"},
      {"on POZOR.WAV +x key a", "bad delay"},
      {"on POZOR.WAV +50 wait", "unknown action 'wait'"},
      {"click left", "expected 'at' or 'on'"},
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    std::string text = std::string("at 1 key a\n# fine so far\n") + c.line + "\nat 2 key b\n";
    EXPECT_FALSE(ParseScript(text, script, error)) << c.line;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(ScriptParse, CarriageReturnsAndEmptyScript) {
  Script script;
  std::string error;
  ASSERT_TRUE(ParseScript("", script, error));
  EXPECT_TRUE(script.timed.empty());
  // The carriage return must not stick to the last word, or the key's name would be unknown.
  ASSERT_TRUE(ParseScript("at 10 key a\r\nat 20 key b\r\n", script, error)) << error;
  ASSERT_EQ(script.timed.size(), 2u);
  EXPECT_EQ(script.timed[1].action.key.ascii, 'b');
}

}  // namespace
}  // namespace tahlos
