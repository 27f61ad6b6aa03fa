/*
 * Checks how environment variables become the Settings and CardSettings that the program reads.
 * The table kSettingsTable drives the checks: helpers built on std::visit ask a row for its range,
 * its fixed values or its field, while kGood and kBad supply values with the result or the error
 * line each must give. A test sets a variable and then reads through a getter, and it is the
 * getter that throws Halt on a bad value; settings already read change only after ReloadSettings.
 * The last tests go the whole way from the environment through MakeHost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/settings_table.h"

namespace tahlos {
namespace {

// A value a variable takes, and what the program then reads.
struct Good {
  const char* name;
  const char* value;
  // Runs the getter when called, not when the table is built, so the variable must be set first.
  // The lambdas capture nothing and so convert to a plain function pointer.
  bool (*reads)();
};

// EveryVariableHasItsCases demands at least one entry for each row, and one for each word of a row
// with a fixed set of values. Paper sizes are taken in capitals too, unlike video names, where
// kBad refuses Headless.
const Good kGood[] = {
    {"TAHLOS_VIDEO", "headless", [] { return GetSettings().video == Video::Headless; }},
    {"TAHLOS_VIDEO", "window", [] { return GetSettings().video == Video::Window; }},
    {"TAHLOS_FULLSCREEN", "1", [] { return GetSettings().fullscreen; }},
    {"TAHLOS_FULLSCREEN", "0", [] { return !GetSettings().fullscreen; }},
    {"TAHLOS_FULLSCREEN", "none", [] { return !GetSettings().fullscreen; }},
    {"TAHLOS_SCALE", "1", [] { return GetSettings().scale == 1; }},
    {"TAHLOS_SCALE", "64", [] { return GetSettings().scale == 64; }},
    {"TAHLOS_SEED", "0", [] { return GetSettings().seed == uint64_t{0}; }},
    {"TAHLOS_SEED", "18446744073709551615", [] { return GetSettings().seed == UINT64_MAX; }},
    {"TAHLOS_INPUT", "in.txt", [] { return GetSettings().input == "in.txt"; }},
    {"TAHLOS_OPERATOR", "auto", [] { return GetSettings().auto_operator; }},
    {"TAHLOS_OPERATOR", "0", [] { return !GetSettings().auto_operator; }},
    {"TAHLOS_OPERATOR", "none", [] { return !GetSettings().auto_operator; }},
    {"TAHLOS_SHOTS", "shots", [] { return GetSettings().shots == "shots"; }},
    {"TAHLOS_TIMEOUT_MS", "0", [] { return GetSettings().timeout_ms == 0u; }},
    {"TAHLOS_TIMEOUT_MS", "4294967295", [] { return GetSettings().timeout_ms == UINT32_MAX; }},
    {"TAHLOS_CUELOG", "cues.log", [] { return GetSettings().cuelog == "cues.log"; }},
    {"TAHLOS_DRIVE_D", "drive", [] { return GetSettings().drive_d == "drive"; }},
    {"TAHLOS_LPT1", "|cat", [] { return GetSettings().lpt1 == "|cat"; }},
    {"TAHLOS_RECORD", "show.gif", [] { return GetSettings().record == "show.gif"; }},
    {"TAHLOS_CLOCK_RATE", "64", [] { return GetSettings().clock_rate == 64; }},
    {"TAHLOS_TRACE", "trace.txt", [] { return GetSettings().trace == "trace.txt"; }},
    {"TAHLOS_SOUND", "off", [] { return !GetSettings().sound; }},
    {"TAHLOS_SOUND", "0", [] { return !GetSettings().sound; }},
    {"TAHLOS_SOUND", "on", [] { return GetSettings().sound; }},
    {"TAHLOS_SOUND", "1", [] { return GetSettings().sound; }},
    {"TAHLOS_VOLUME", "0", [] { return GetSettings().volume == 0; }},
    {"TAHLOS_VOLUME", "100", [] { return GetSettings().volume == 100; }},
    {"TAHLOS_AUDIO", "show.wav", [] { return GetSettings().audio == "show.wav"; }},
    {"TAHLOS_JOURNAL", "show.journal", [] { return GetSettings().journal == "show.journal"; }},
    {"TAHLOS_RESUME", "yes", [] { return GetSettings().resume == Resume::Yes; }},
    {"TAHLOS_RESUME", "no", [] { return GetSettings().resume == Resume::No; }},
    {"TAHLOS_PRESENTER", "1", [] { return GetSettings().presenter; }},
    {"TAHLOS_PRESENTER", "0", [] { return !GetSettings().presenter; }},
    {"TAHLOS_PRESENTER", "none", [] { return !GetSettings().presenter; }},
    {"TAHLOS_SHOW_DISPLAY", "0", [] { return GetSettings().show_display == 0; }},
    {"TAHLOS_SHOW_DISPLAY", "63", [] { return GetSettings().show_display == 63; }},
    {"TAHLOS_LANG", "en", [] { return GetSettings().lang == Lang::En; }},
    {"TAHLOS_LANG", "cs", [] { return GetSettings().lang == Lang::Cs; }},
    {"TAHLOS_STATE", "state.jsonl", [] { return GetSettings().state == "state.jsonl"; }},
    {"TAHLOS_MQTT", "mqtt://tahlos@studio:1883/tahlos",
     [] { return GetSettings().mqtt == "mqtt://tahlos@studio:1883/tahlos"; }},
    {"TAHLOS_MQTT_PASSWORD_FILE", "mqtt-password",
     [] { return GetSettings().mqtt_password_file == "mqtt-password"; }},
    {"TAHLOS_WEB", "0.0.0.0:8080", [] { return GetSettings().web == Endpoint{"0.0.0.0", 8080}; }},
    {"TAHLOS_WEB", "127.0.0.1:0", [] { return GetSettings().web == Endpoint{"127.0.0.1", 0}; }},
    {"TAHLOS_WEB", "[::1]:65535", [] { return GetSettings().web == Endpoint{"::1", 65535}; }},
    {"TAHLOS_WEB_CLIENTS", "1", [] { return GetSettings().web_clients == 1; }},
    {"TAHLOS_WEB_CLIENTS", "100000", [] { return GetSettings().web_clients == 100000; }},
    {"TAHLOS_PAPER", "letter", [] { return GetCardSettings().paper == Paper::kLetter; }},
    {"TAHLOS_PAPER", "a4", [] { return GetCardSettings().paper == Paper::kA4; }},
    {"TAHLOS_PAPER", "A4", [] { return GetCardSettings().paper == Paper::kA4; }},
    {"TAHLOS_PAPER", "Letter", [] { return GetCardSettings().paper == Paper::kLetter; }},
    {"TAHLOS_PAPER", "LETTER", [] { return GetCardSettings().paper == Paper::kLetter; }},
    {"TAHLOS_WEB_URL", "http://192.168.1.20:8080", [] { return GetCardSettings().web_url == "http://192.168.1.20:8080"; }},
    {"TAHLOS_WEB_URL", "https://bingo.example/hall/", [] { return GetCardSettings().web_url == "https://bingo.example/hall/"; }},
};

// A value a variable refuses, and the one line that says so.
struct Bad {
  const char* name;
  const char* value;
  // Compared in full, with the newline added by the test, so a change of wording or range in the
  // program must be made here too.
  const char* line;
};

// Mostly near misses. Numbers must be digits from end to end, so 2x, 1e5, a leading space and a
// port of +80 are refused, and a value too large for 64 bits must be refused, not wrapped. Rows
// that take any text must have no entry here.
const Bad kBad[] = {
    {"TAHLOS_VIDEO", "vga", "TAHLOS_VIDEO: unknown value 'vga' (use window or headless)"},
    {"TAHLOS_VIDEO", "Headless", "TAHLOS_VIDEO: unknown value 'Headless' (use window or headless)"},
    {"TAHLOS_FULLSCREEN", "yes", "TAHLOS_FULLSCREEN: unknown value 'yes' (use 1 or 0)"},
    {"TAHLOS_SCALE", "abc", "TAHLOS_SCALE: 'abc' is not a whole number in 1..64"},
    {"TAHLOS_SCALE", "0", "TAHLOS_SCALE: '0' is not a whole number in 1..64"},
    {"TAHLOS_SCALE", "2x", "TAHLOS_SCALE: '2x' is not a whole number in 1..64"},
    {"TAHLOS_SEED", "-1", "TAHLOS_SEED: '-1' is not a whole number in 0..18446744073709551615"},
    {"TAHLOS_SEED", "1e5", "TAHLOS_SEED: '1e5' is not a whole number in 0..18446744073709551615"},
    {"TAHLOS_SEED", "99999999999999999999",
     "TAHLOS_SEED: '99999999999999999999' is not a whole number in 0..18446744073709551615"},
    {"TAHLOS_INPUT", "/", "TAHLOS_INPUT: cannot read '/': Is a directory"},
    {"TAHLOS_OPERATOR", "manual", "TAHLOS_OPERATOR: unknown value 'manual' (use auto or 0)"},
    {"TAHLOS_TIMEOUT_MS", "-3", "TAHLOS_TIMEOUT_MS: '-3' is not a whole number in 0..4294967295"},
    {"TAHLOS_TIMEOUT_MS", "5000000000", "TAHLOS_TIMEOUT_MS: '5000000000' is not a whole number in 0..4294967295"},
    {"TAHLOS_TIMEOUT_MS", " 10", "TAHLOS_TIMEOUT_MS: ' 10' is not a whole number in 0..4294967295"},
    {"TAHLOS_CLOCK_RATE", "0", "TAHLOS_CLOCK_RATE: '0' is not a whole number in 1..64"},
    {"TAHLOS_WEB", "8080", "TAHLOS_WEB: '8080' is not ADDR:PORT: no :PORT"},
    {"TAHLOS_WEB", "0.0.0.0:65536", "TAHLOS_WEB: '0.0.0.0:65536' is not ADDR:PORT: the port is not a whole number in 0..65535"},
    {"TAHLOS_WEB", "0.0.0.0:", "TAHLOS_WEB: '0.0.0.0:' is not ADDR:PORT: the port is not a whole number in 0..65535"},
    {"TAHLOS_WEB", "0.0.0.0:+80", "TAHLOS_WEB: '0.0.0.0:+80' is not ADDR:PORT: the port is not a whole number in 0..65535"},
    {"TAHLOS_WEB", "localhost:8080",
     "TAHLOS_WEB: 'localhost:8080' is not ADDR:PORT: not an IPv4 address (IPv6 goes in brackets)"},
    {"TAHLOS_WEB", "::1:8080", "TAHLOS_WEB: '::1:8080' is not ADDR:PORT: not an IPv4 address (IPv6 goes in brackets)"},
    {"TAHLOS_WEB", "[1.2.3.4]:80", "TAHLOS_WEB: '[1.2.3.4]:80' is not ADDR:PORT: not an IPv6 address in brackets"},
    {"TAHLOS_WEB", "1.2.3:80", "TAHLOS_WEB: '1.2.3:80' is not ADDR:PORT: not an IPv4 address (IPv6 goes in brackets)"},
    {"TAHLOS_WEB_CLIENTS", "0", "TAHLOS_WEB_CLIENTS: '0' is not a whole number in 1..100000"},
    {"TAHLOS_SOUND", "quiet", "TAHLOS_SOUND: unknown value 'quiet' (use on or off)"},
    {"TAHLOS_VOLUME", "101", "TAHLOS_VOLUME: '101' is not a whole number in 0..100"},
    {"TAHLOS_VOLUME", "-1", "TAHLOS_VOLUME: '-1' is not a whole number in 0..100"},
    {"TAHLOS_VOLUME", "loud", "TAHLOS_VOLUME: 'loud' is not a whole number in 0..100"},
    {"TAHLOS_RESUME", "ano", "TAHLOS_RESUME: unknown value 'ano' (use yes or no)"},
    {"TAHLOS_RESUME", "YES", "TAHLOS_RESUME: unknown value 'YES' (use yes or no)"},
    {"TAHLOS_RESUME", "ask", "TAHLOS_RESUME: unknown value 'ask' (use yes or no)"},
    {"TAHLOS_PRESENTER", "yes", "TAHLOS_PRESENTER: unknown value 'yes' (use 1 or 0)"},
    {"TAHLOS_SHOW_DISPLAY", "64", "TAHLOS_SHOW_DISPLAY: '64' is not a whole number in 0..63"},
    {"TAHLOS_SHOW_DISPLAY", "-1", "TAHLOS_SHOW_DISPLAY: '-1' is not a whole number in 0..63"},
    {"TAHLOS_LANG", "de", "TAHLOS_LANG: unknown value 'de' (use cs or en)"},
    {"TAHLOS_PAPER", "A5", "TAHLOS_PAPER: unknown value 'A5' (use a4 or letter)"},
    {"TAHLOS_PAPER", "Letters", "TAHLOS_PAPER: unknown value 'Letters' (use a4 or letter)"},
    {"TAHLOS_WEB_URL", "ftp://h", "TAHLOS_WEB_URL: 'ftp://h' is not an http:// or https:// address"},
    {"TAHLOS_WEB_URL", "http://", "TAHLOS_WEB_URL: 'http://' is not an http:// or https:// address"},
    {"TAHLOS_WEB_URL", "h:8080", "TAHLOS_WEB_URL: 'h:8080' is not an http:// or https:// address"},
};

// Gives nullptr for a name in no row, which is how the tests notice a case for a variable that the
// table does not have.
const SettingRow* RowOf(std::string_view name) {
  for (const SettingRow& row : kSettingsTable) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// False for a type in general, with the specialisation below true for WholeNumber of whatever T.
// std::is_same_v could not ask this, as it compares with one exact type.
template <typename>
constexpr bool kIsWholeNumber = false;
template <typename T>
constexpr bool kIsWholeNumber<WholeNumber<T>> = true;
template <typename>
constexpr bool kIsChoice = false;
// Choice has two parameters, the settings struct that owns the field and the type of the value,
// and both are left open here.
template <typename Owner, typename E>
constexpr bool kIsChoice<Choice<Owner, E>> = true;

// The values of a fixed set a row takes: its choices, or the words of a switch.
std::vector<std::string_view> FixedValues(const SettingRow& row) {
  // The lambda is compiled once for each kind a row can have, so members that only some kinds have
  // must sit behind if constexpr. The written return type is needed because the branches return
  // bare brace lists.
  return std::visit(
      [](const auto& kind) -> std::vector<std::string_view> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (kIsChoice<Kind>) {
          std::vector<std::string_view> texts;
          for (const auto& value : kind.values) texts.push_back(value.text);
          return texts;
        } else if constexpr (std::is_same_v<Kind, Switch>) {
          // A switch has its own word for on and shares two words for off; the cases auto, 0 and
          // none of TAHLOS_OPERATOR have this shape.
          return {kind.on, "0", "none"};
        } else if constexpr (std::is_same_v<Kind, OnOff>) {
          return {"on", "1", "off", "0"};
        } else {
          // Whole numbers, free text and other open kinds have no fixed words, so the caller's
          // loop over them does nothing.
          return {};
        }
      },
      row.kind);
}

// A whole-number row's range.
struct Range {
  // Both ends belong to the range. 64 bits without a sign hold even the seed's upper end,
  // 18446744073709551615.
  uint64_t min;
  uint64_t max;
};

std::optional<Range> RangeOf(const SettingRow& row) {
  return std::visit(
      [](const auto& kind) -> std::optional<Range> {
        if constexpr (kIsWholeNumber<std::decay_t<decltype(kind)>>) {
          // Brace initialisation does not compile if a limit would have to be narrowed, so a row's
          // limits must convert to uint64_t without loss.
          return Range{kind.min, kind.max};
        } else {
          return std::nullopt;
        }
      },
      row.kind);
}

// The number a whole-number row's field holds in the settings read now.
std::optional<uint64_t> NumberNow(const SettingRow& row) {
  return std::visit(
      [](const auto& kind) -> std::optional<uint64_t> {
        if constexpr (kIsWholeNumber<std::decay_t<decltype(kind)>>) {
          // The row stores a pointer to a member, which picks the field out of Settings.
          // Whole-number rows are read from Settings alone, so a number among the card settings
          // would need a branch of its own here.
          const auto& value = GetSettings().*kind.field;
          // Some number fields are plain integers and others are optional, so that unset can be
          // told from 0. An optional without a value passes through as nullopt.
          if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
            return static_cast<uint64_t>(value);
          } else {
            return value ? std::optional<uint64_t>(*value) : std::nullopt;
          }
        } else {
          return std::nullopt;
        }
      },
      row.kind);
}

// Whether a row's field holds nothing in the settings read now.
bool FieldEmpty(const SettingRow& row) {
  return std::visit(
      [](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // A pointer to a member of one struct cannot be applied to the other, so the owner has to
        // be settled at compile time.
        if constexpr (std::is_same_v<OwnerOf<Kind>, CardSettings>) {
          return GetCardSettings().*kind.field == std::decay_t<decltype(GetCardSettings().*kind.field)>{};
        } else {
          // Empty means equal to a value-initialised object of the field's type: 0, false, an
          // empty string or an optional without a value.
          return GetSettings().*kind.field == std::decay_t<decltype(GetSettings().*kind.field)>{};
        }
      },
      row.kind);
}

// Clears every variable of the table for one test and reads the settings
// afresh afterwards, so no test sees another's environment.
class SettingsTest : public testing::Test {
 protected:
  // Clearing beforehand also removes variables inherited from the shell that started the tests.
  void SetUp() override { ClearAll(); }
  void TearDown() override { ClearAll(); }
  static void ClearAll() {
    // unsetenv needs a terminated string, which a string_view does not promise, hence the copy.
    for (const SettingRow& row : kSettingsTable) unsetenv(std::string(row.name).c_str());
    ReloadSettings();
  }
  // The reload only makes the next getter read the environment again. It does not judge the value,
  // which is why tests may call Set outside Stops even with a bad one.
  static void Set(std::string_view name, std::string_view value) {
    setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
    ReloadSettings();
  }
  static void Clear(std::string_view name) {
    unsetenv(std::string(name).c_str());
    ReloadSettings();
  }
  // The status and stderr of a step that stops the program, -1 if it does not.
  static int Stops(const std::function<void()>& step, std::string& err) {
    // The capture must be closed on both ways out, so Halt is caught here and the output collected
    // after the try block. Only Halt counts as a stop.
    testing::internal::CaptureStderr();
    int status = -1;
    try {
      step();
    } catch (const Halt& h) {
      status = h.status;
    }
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  // Reads what the program that reads the row reads: the cards or the show.
  static void ReadFor(const SettingRow& row) {
    // Bad values are noticed only by the getter of the struct that owns the field, so the test has
    // to call the right one.
    if (ForCards(row)) {
      GetCardSettings();
    } else {
      GetSettings();
    }
  }
  // Reads what the other program reads.
  static void ReadForTheOther(const SettingRow& row) {
    // The mirror image of ReadFor, used to show that a bad value on one side does not stop the
    // other.
    if (ForCards(row)) {
      GetSettings();
    } else {
      GetCardSettings();
    }
  }
};

TEST_F(SettingsTest, EveryVariableHasItsCases) {
  for (const Good& c : kGood) EXPECT_NE(RowOf(c.name), nullptr) << c.name << " is in no row of the table";
  for (const Bad& c : kBad) EXPECT_NE(RowOf(c.name), nullptr) << c.name << " is in no row of the table";
  for (const SettingRow& row : kSettingsTable) {
    SCOPED_TRACE(row.name);
    std::vector<std::string_view> good;
    for (const Good& c : kGood) {
      // Compares the text, not the pointers, because the row's name is a string_view.
      if (c.name == row.name) good.push_back(c.value);
    }
    EXPECT_FALSE(good.empty()) << "no good value";
    for (std::string_view value : FixedValues(row)) {
      // A word added to a choice in the table fails here until kGood has a case for it.
      EXPECT_NE(std::find(good.begin(), good.end(), value), good.end()) << "no case of the value " << value;
    }
    const bool any_text = std::holds_alternative<AnyText>(row.kind);
    const bool has_bad =
        std::any_of(std::begin(kBad), std::end(kBad), [&](const Bad& c) { return c.name == row.name; });
    // The two must be opposites: a row that takes any text can have no refused value, and each
    // other row must show at least one.
    EXPECT_EQ(has_bad, !any_text) << (any_text ? "a bad value for a setting that takes any text" : "no bad value");
  }
}

TEST_F(SettingsTest, GoodValuesReachTheirFields) {
  for (const Good& c : kGood) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    Set(c.name, c.value);
    // Stays false if the read halts before it can answer, so a case cannot pass on an earlier
    // result.
    bool reads = false;
    std::string err;
    EXPECT_EQ(Stops([&] { reads = c.reads(); }, err), -1) << err;
    EXPECT_TRUE(reads);
    // Variables appear several times in kGood, and a value left behind would also be read along
    // with the next variable's case.
    Clear(c.name);
  }
}

TEST_F(SettingsTest, BadValuesStopWithTheirLine) {
  for (const Bad& c : kBad) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const SettingRow* row = RowOf(c.name);
    // Fatal, because the row is dereferenced below.
    ASSERT_NE(row, nullptr);
    Set(c.name, c.value);
    std::string err;
    // Status 1 marks a bad setting, unlike the 3 of a timeout.
    EXPECT_EQ(Stops([&] { ReadFor(*row); }, err), 1);
    EXPECT_EQ(err, std::string(c.line) + "\n");
    // The show does not look at the cards' settings, nor the cards at the show's.
    EXPECT_EQ(Stops([&] { ReadForTheOther(*row); }, err), -1) << err;
    Clear(c.name);
  }
}

TEST_F(SettingsTest, WholeNumbersTakeTheEndsOfTheirRangeAndNoMore) {
  for (const SettingRow& row : kSettingsTable) {
    const std::optional<Range> range = RangeOf(row);
    if (!range) continue;
    SCOPED_TRACE(row.name);
    // For a range of 1..64 this sets 1 and then 64, and each must arrive in the field unchanged.
    for (uint64_t end : {range->min, range->max}) {
      Set(row.name, std::to_string(end));
      EXPECT_EQ(NumberNow(row), end);
    }
    // Begins with the closing quote because the value is put in front of it below; for 1..64 it
    // ends in "1..64" and a newline.
    const std::string refused = "' is not a whole number in " + std::to_string(range->min) + ".." +
                                std::to_string(range->max) + "\n";
    std::vector<std::string> outside;
    // The two guards keep the arithmetic from wrapping. A range of 1..64 gives 0 and 65, and
    // 0..100 gives only 101. The seed fills all 64 bits and gives nothing: 0 - 1 would wrap to its
    // largest good value, and the largest + 1 to 0.
    if (range->min > 0) outside.push_back(std::to_string(range->min - 1));
    if (range->max < UINT64_MAX) outside.push_back(std::to_string(range->max + 1));
    for (const std::string& value : outside) {
      Set(row.name, value);
      std::string err;
      EXPECT_EQ(Stops([] { GetSettings(); }, err), 1) << value;
      EXPECT_EQ(err, std::string(row.name) + ": '" + value + refused);
    }
    Clear(row.name);
  }
}

TEST_F(SettingsTest, UnsetIsTheTablesDefault) {
  // Copies taken while SetUp has left the table's variables unset; they are what each row is
  // compared with below.
  const Settings unset = GetSettings();
  const CardSettings cards_unset = GetCardSettings();
  for (const SettingRow& row : kSettingsTable) {
    SCOPED_TRACE(row.name);
    // An empty variable counts as unset.
    Set(row.name, "");
    // Whole structs are compared, so a variable that disturbs a field other than its own is caught
    // too.
    EXPECT_TRUE(GetSettings() == unset && GetCardSettings() == cards_unset);
    // Without a documented default the unset field must be empty. With one, setting that text by
    // hand must give the same settings as leaving the variable unset, which ties the table's text
    // to the value in the struct.
    if (row.default_value.empty()) {
      Clear(row.name);
      EXPECT_TRUE(FieldEmpty(row));
    } else {
      Set(row.name, row.default_value);
      EXPECT_TRUE(GetSettings() == unset && GetCardSettings() == cards_unset)
          << "unset differs from " << row.default_value;
    }
    Clear(row.name);
  }
}

TEST_F(SettingsTest, UnknownVideoStopsTheHostFactory) {
  Set("TAHLOS_VIDEO", "vga");
  std::string err;
  // The factory reads the settings itself, so the same line and status come out without a getter
  // being called first.
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  EXPECT_EQ(err, "TAHLOS_VIDEO: unknown value 'vga' (use window or headless)\n");
}

TEST_F(SettingsTest, BadScriptFileStopsWithItsLine) {
  std::string path = testing::TempDir() + "/bad_script.txt";
  std::ofstream(path) << "# operator\nat 100 click left\nat 200 klik left\n";
  // Plain setenv is enough in this test: SetUp has reloaded and no getter has run since, so
  // MakeHost is the first to read the environment.
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_INPUT", path.c_str(), 1);
  std::string err;
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  EXPECT_EQ(err, "TAHLOS_INPUT line 3: unknown action 'klik'\n");
  std::remove(path.c_str());
}

TEST_F(SettingsTest, MissingScriptFileStops) {
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_INPUT", (testing::TempDir() + "/no_such_script.txt").c_str(), 1);
  std::string err;
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  // Only the variable and the path are looked for, as the reason in the message may be worded by
  // the system.
  EXPECT_NE(err.find("TAHLOS_INPUT"), std::string::npos) << err;
  EXPECT_NE(err.find("no_such_script.txt"), std::string::npos) << err;
}

TEST_F(SettingsTest, HeadlessHostFromTheEnvironment) {
  std::string path = testing::TempDir() + "/good_script.txt";
  std::ofstream(path) << "at 30 key q\n";
  setenv("TAHLOS_VIDEO", "headless", 1);
  // With the headless host the seed also sets the time of day at which the clock starts, here 1000
  // ms.
  setenv("TAHLOS_SEED", "1000", 1);
  setenv("TAHLOS_TIMEOUT_MS", "100", 1);
  setenv("TAHLOS_INPUT", path.c_str(), 1);
  std::unique_ptr<Host> host = MakeHost();
  std::string why;
  ASSERT_TRUE(host->StartGraphics(why));
  EXPECT_EQ(host->TimeOfDayMs(), 1000u);
  // Nothing has been pressed yet, so the read waits while the clock runs on to the script's 30 ms.
  // The time of day is then 1000 + 30 = 1030.
  EXPECT_EQ(host->ReadKey(), 'q');
  EXPECT_EQ(host->TimeOfDayMs(), 1030u);
  std::string err;
  // From 30 ms a delay of 200 would end at 230, past the timeout of 100, so the host halts during
  // the delay with status 3.
  EXPECT_EQ(Stops([&] { host->Delay(200); }, err), 3);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tahlos
