// The program's settings, read from the environment. Each is one row of the
// table in settings_table.h, which gives its values, its default and its line
// in the README.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/endpoint.h"

namespace tahlos {

enum class Video { Window, Headless };

// The operator's window's language.
enum class Lang : uint8_t { Cs, En };

// Whether to go on with an interrupted show found in its journal.
enum class Resume { Ask, Yes, No };

// What the show reads. The fields start empty, and their defaults are their
// rows'; an empty field is a setting without a value.
struct Settings {
  Video video{};
  bool fullscreen{};
  int scale{};                       // 0 = largest that fits
  std::optional<uint64_t> seed;      // none = the real time of day
  std::string input;
  bool auto_operator{};
  std::string shots;
  uint32_t timeout_ms{};
  std::string cuelog;
  std::string drive_d;
  std::string lpt1;
  std::string record;
  std::optional<int> clock_rate;    // none: the window at 1, headless as fast as it can
  std::string trace;
  bool sound{};
  int volume{};
  std::string audio;
  std::string journal;               // empty = the tickets file + ".show"
  Resume resume{};
  bool presenter{};
  std::optional<int> show_display;   // none = the last display
  Lang lang{};
  std::string state;
  std::string mqtt;                  // the broker's URL
  std::string mqtt_password_file;
  std::optional<Endpoint> web;      // none: no web server
  int web_clients{};

  bool operator==(const Settings&) const = default;
};

enum class Paper { kA4, kLetter };

// What tahlos-cards reads (the show does not look at it).
struct CardSettings {
  Paper paper{};
  std::string web_url;  // an http:// or https:// address; empty: none

  bool operator==(const CardSettings&) const = default;
};

// Reads the show's settings once, stopping with one line at the first bad
// value; later calls return the same values until ReloadSettings (for tests
// that change the environment).
const Settings& GetSettings();
void ReloadSettings();

// Reads the cards' settings afresh, stopping likewise.
CardSettings GetCardSettings();

}  // namespace tahlos
