/*
 * Turns environment variables into Settings and CardSettings by walking kSettingsTable. Read picks
 * the rows whose fields belong to the struct asked for, takes each row's variable or else its
 * default, and hands the text to the Fill overload for the row's kind, which checks and stores it
 * or ends through Fail. The show's settings stay in Cached until ReloadSettings drops them, while
 * the cards' are read at every call. Two static_asserts check the table itself, so a contradictory
 * row stops the build.
 */
#include "platform/runtime/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/runtime/halt.h"
#include "platform/runtime/settings_table.h"

namespace tahlos {

namespace {

// An empty variable counts as unset.
std::optional<std::string> Env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

[[noreturn]] void Unknown(std::string_view name, const std::string& text, const std::string& use) {
  Fail(std::string(name) + ": unknown value '" + text + "' (use " + use + ")");
}

// Strips the optional, so that a field of optional<int> is range-checked and cast as a plain int.
template <typename T>
struct NumberIn {
  using Type = T;
};
template <typename T>
struct NumberIn<std::optional<T>> {
  using Type = T;
};

template <typename T>
void Fill(Settings& s, const WholeNumber<T>& kind, std::string_view name, const std::string& text) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters: "12x" parses as 12 but stops at the x. A sign is
  // refused too, since from_chars takes no plus, and no minus for an unsigned type; a number
  // beyond 64 bits sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < kind.min || value > kind.max) {
    Fail(std::string(name) + ": '" + text + "' is not a whole number in " + std::to_string(kind.min) + ".." +
         std::to_string(kind.max));
  }
  s.*kind.field = static_cast<typename NumberIn<T>::Type>(value);
}

void Fill(Settings& s, const Switch& kind, std::string_view name, const std::string& text) {
  if (text == kind.on) {
    s.*kind.field = true;
  } else if (text == "0" || text == "none") {
    s.*kind.field = false;
  } else {
    Unknown(name, text, std::string(kind.on) + " or 0");
  }
}

void Fill(Settings& s, const OnOff& kind, std::string_view name, const std::string& text) {
  if (text == "on" || text == "1") {
    s.*kind.field = true;
  } else if (text == "off" || text == "0") {
    s.*kind.field = false;
  } else {
    Unknown(name, text, "on or off");
  }
}

void Fill(Settings& s, const AnyText& kind, std::string_view, const std::string& text) { s.*kind.field = text; }

void Fill(Settings& s, const EndpointText& kind, std::string_view name, const std::string& text) {
  std::string why;
  s.*kind.field = ParseEndpoint(text, why);
  if (!(s.*kind.field)) Fail(std::string(name) + ": '" + text + "' is not ADDR:PORT: " + why);
}

// A show without its script must not pass for one with it.
void Fill(Settings& s, const ScriptFile& kind, std::string_view name, const std::string& text) {
  // The error_code form does not throw, and a path that is missing or cannot be examined counts as
  // no directory, so it gets past this check.
  std::error_code ec;
  if (std::filesystem::is_directory(text, ec)) Fail(std::string(name) + ": cannot read '" + text + "': Is a directory");
  s.*kind.field = text;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// "a or b", "a, b or c".
template <typename E>
std::string Alternatives(std::span<const Named<E>> values) {
  std::string use;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) use += i + 1 == values.size() ? " or " : ", ";
    use += values[i].text;
  }
  return use;
}

template <typename Owner, typename E>
void Fill(Owner& s, const Choice<Owner, E>& kind, std::string_view name, const std::string& text) {
  for (const Named<E>& value : kind.values) {
    // Upper case passes only in rows with any_case: "A4" is accepted for TAHLOS_PAPER, "EN" is
    // refused for TAHLOS_LANG.
    if (text == value.text || (kind.any_case && SameLetters(text, value.text))) {
      s.*kind.field = value.value;
      return;
    }
  }
  Unknown(name, text, Alternatives(kind.values));
}

// The rows whose fields are Owner's, each from its variable or else its
// default.
template <typename Owner>
Owner Read() {
  Owner settings{};
  for (const SettingRow& row : kSettingsTable) {
    std::visit(
        [&](const auto& kind) {
          // Must be if constexpr: a Fill for the other struct's field would not compile with this
          // Owner.
          if constexpr (std::is_same_v<OwnerOf<std::decay_t<decltype(kind)>>, Owner>) {
            // Defaults go through the same Fill as typed values. With both empty the field keeps
            // its zero value: an unset TAHLOS_SCALE gives 0, which cannot be written since its
            // range starts at 1, and an unset TAHLOS_RESUME gives Resume::Ask.
            const std::string text = Env(row.name).value_or(std::string(row.default_value));
            if (!text.empty()) Fill(settings, kind, row.name, text);
          }
        },
        row.kind);
  }
  return settings;
}

template <typename A, typename B>
constexpr bool SameField(const A& a, const B& b) {
  // Pointers to members of different types cannot be compared, and such fields are different
  // anyway.
  if constexpr (std::is_same_v<decltype(a.field), decltype(b.field)>) {
    return a.field == b.field;
  } else {
    return false;
  }
}

constexpr bool EachNameAndFieldOnce() {
  for (size_t i = 0; i < std::size(kSettingsTable); ++i) {
    for (size_t j = i + 1; j < std::size(kSettingsTable); ++j) {
      const SettingRow& a = kSettingsTable[i];
      const SettingRow& b = kSettingsTable[j];
      if (a.name == b.name) return false;
      if (std::visit([](const auto& x, const auto& y) { return SameField(x, y); }, a.kind, b.kind)) return false;
    }
  }
  return true;
}
static_assert(EachNameAndFieldOnce(), "a variable or a field in two rows of the settings");

template <typename Kind>
constexpr bool Fits(const Kind&) {
  return true;
}
template <typename T>
constexpr bool Fits(const WholeNumber<T>& kind) {
  using Number = typename NumberIn<T>::Type;
  // Keeps the cast in Fill from losing anything: a max of 4294967296 would not pass for a
  // uint32_t, whose limit is 4294967295.
  return kind.min <= kind.max && kind.max <= static_cast<uint64_t>(std::numeric_limits<Number>::max());
}
// Fill tests the on word first, so a word that also means off could never turn the switch off.
constexpr bool Fits(const Switch& kind) { return !kind.on.empty() && kind.on != "0" && kind.on != "none"; }

constexpr bool EachRowWhole() {
  for (const SettingRow& row : kSettingsTable) {
    if (row.meaning.empty() || DocumentedDefault(row).empty()) return false;
    if (!std::visit([](const auto& kind) { return Fits(kind); }, row.kind)) return false;
  }
  return true;
}
static_assert(EachRowWhole(), "a row of the settings without its documentation, or with a range its field cannot hold");

std::optional<Settings>& Cached() {
  static std::optional<Settings> settings;
  return settings;
}

}  // namespace

const Settings& GetSettings() {
  // If Read throws the Halt of a bad value, the assignment never happens, so the cache stays empty
  // and the next call reads again.
  if (!Cached()) Cached() = Read<Settings>();
  return *Cached();
}

// Destroys the cached object, so a reference from an earlier GetSettings must not be used after
// this.
void ReloadSettings() { Cached().reset(); }

CardSettings GetCardSettings() { return Read<CardSettings>(); }

}  // namespace tahlos
