// The table of settings: a row for each variable, with the field it fills,
// how its value is written (which is how it is checked), its default and its
// line in the README's table of settings. Reading, the checks and the
// defaults follow from the rows (settings.cpp); a test holds the README to
// them. A new setting is a field in Settings and a row here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/runtime/settings.h"

namespace tahlos {

// Digits only, min..max.
template <typename T>
struct WholeNumber {
  T Settings::*field;
  uint64_t min;
  uint64_t max;
};
template <typename T>
WholeNumber(T Settings::*, uint64_t, uint64_t) -> WholeNumber<T>;

// The word `on` turns it on; 0 or none leave it off.
struct Switch {
  bool Settings::*field;
  std::string_view on;
};

// on or 1, off or 0.
struct OnOff {
  bool Settings::*field;
};

// Any text: a file, a folder, a command.
struct AnyText {
  std::string Settings::*field;
};

// A file the show reads; a folder would read as a script of no lines.
struct ScriptFile {
  std::string Settings::*field;
};

// ADDR:PORT (endpoint.h).
struct EndpointText {
  std::optional<Endpoint> Settings::*field;
};

// An http:// or https:// address (for the cards' QR codes).
struct WebAddress {
  std::string CardSettings::*field;
};

// One of a fixed set of values.
template <typename E>
struct Named {
  std::string_view text;
  E value;
};
template <typename Owner, typename E>
struct Choice {
  E Owner::*field;
  std::span<const Named<E>> values;
  bool any_case = false;  // "Letter" and "LETTER" are "letter" too
};
template <typename Owner, typename E, std::size_t N>
Choice(E Owner::*, const Named<E> (&)[N]) -> Choice<Owner, E>;
template <typename Owner, typename E, std::size_t N>
Choice(E Owner::*, const Named<E> (&)[N], bool) -> Choice<Owner, E>;

// How a row's value is written, and the field it fills.
using SettingKind =
    std::variant<WholeNumber<int>, WholeNumber<uint32_t>, WholeNumber<std::optional<int>>,
                 WholeNumber<std::optional<uint64_t>>, Switch, OnOff, AnyText, ScriptFile, EndpointText, WebAddress,
                 Choice<Settings, Video>,
                 Choice<Settings, Lang>, Choice<Settings, Resume>, Choice<CardSettings, Paper>>;

struct SettingRow {
  std::string_view name;
  SettingKind kind;
  std::string_view default_value = {};  // as it would be written; empty: the field stays empty
  std::string_view default_text = {};   // the README's default where it is not default_value
  std::string_view meaning;             // the README's line
};

// The struct a kind's field belongs to: Settings or CardSettings.
template <typename>
struct MemberOf;
template <typename T, typename O>
struct MemberOf<T O::*> {
  using Owner = O;
};
template <typename Kind>
using OwnerOf = typename MemberOf<decltype(Kind::field)>::Owner;

inline constexpr Named<Video> kVideos[] = {{"window", Video::Window}, {"headless", Video::Headless}};
inline constexpr Named<Resume> kResumeAnswers[] = {{"yes", Resume::Yes}, {"no", Resume::No}};
inline constexpr Named<Lang> kLanguages[] = {{"cs", Lang::Cs}, {"en", Lang::En}};
inline constexpr Named<Paper> kPapers[] = {{"a4", Paper::kA4}, {"letter", Paper::kLetter}};

// In the order they are checked: the first bad one stops the program.
inline constexpr SettingRow kSettingsTable[] = {
    {.name = "TAHLOS_FULLSCREEN",
     .kind = Switch{&Settings::fullscreen, "1"},
     .default_value = "0",
     .meaning = "`1`: start fullscreen, the picture the display's height (Alt+Enter toggles in the window)"},
    {.name = "TAHLOS_SCALE",
     .kind = WholeNumber{&Settings::scale, 1, 64},
     .default_text = "largest that fits, at least 1",
     .meaning = "whole-number window scale, fullscreen too"},
    {.name = "TAHLOS_SEED",
     .kind = WholeNumber{&Settings::seed, 0, UINT64_MAX},
     .default_text = "real time",
     .meaning = "headless: the time of day (ms) at which the virtual clock starts; the same seed gives the same "
                "show"},
    {.name = "TAHLOS_INPUT",
     .kind = ScriptFile{&Settings::input},
     .default_text = "none",
     .meaning = "a script of operator input (below), headless or in the window (on its clock, beside the mouse "
                "and keys)"},
    {.name = "TAHLOS_OPERATOR",
     .kind = Switch{&Settings::auto_operator, "auto"},
     .default_value = "none",
     .meaning = "`auto`: the automatic operator plays the show (window or headless)"},
    {.name = "TAHLOS_SHOTS",
     .kind = AnyText{&Settings::shots},
     .default_text = "none",
     .meaning = "directory for screenshots: `shot` actions of the script, `exit.png` at the end; in the window "
                "also `signal-N.png` on SIGUSR1"},
    {.name = "TAHLOS_TIMEOUT_MS",
     .kind = WholeNumber{&Settings::timeout_ms, 0, UINT32_MAX},
     .default_value = "3600000",
     .meaning = "headless: stop with a message and exit status 3 when the virtual clock passes it"},
    {.name = "TAHLOS_CUELOG",
     .kind = AnyText{&Settings::cuelog},
     .default_text = "none",
     .meaning = "file that receives one line per sound cue: `MS<TAB>PATH`"},
    {.name = "TAHLOS_DRIVE_D",
     .kind = AnyText{&Settings::drive_d},
     .default_value = ".",
     .default_text = "current directory",
     .meaning = "host directory that stands for the root of drive D (the template and the exports live in its "
                "`tp70/`)"},
    {.name = "TAHLOS_LPT1",
     .kind = AnyText{&Settings::lpt1},
     .default_value = "|lp",
     .default_text = "`|lp`",
     .meaning = "printer: a file or device path (appended to) or `|command`"},
    {.name = "TAHLOS_RECORD",
     .kind = AnyText{&Settings::record},
     .default_text = "none",
     .meaning = "an animated GIF of what the screen shows, frame by frame with the clock's delays (window or "
                "headless)"},
    {.name = "TAHLOS_CLOCK_RATE",
     .kind = WholeNumber{&Settings::clock_rate, 1, 64},
     .default_text = "1 (headless: as fast as it can)",
     .meaning = "the clock runs N times real time (tests, demos), 1..64; headless too, so that web pages can follow "
                "a seeded show"},
    {.name = "TAHLOS_TRACE",
     .kind = AnyText{&Settings::trace},
     .default_text = "none",
     .meaning = "window: a file that receives one line per input event and presented frame (`MS start`, "
                "`button-down B`, `button-up B`, `key-down S`, `present C`; C is the colour at (100, 420), the "
                "STOP sign; an input line is stamped with the moment the event arrived; the sound's "
                "`sound-named K` or `sound-queued K` when clip K starts at once or waits for the voice, "
                "`sound-out K` when its first sample is due at the device, `voice-dropped N`, "
                "`sound-undecodable ...`)"},
    {.name = "TAHLOS_SOUND",
     .kind = OnOff{&Settings::sound},
     .default_value = "on",
     .meaning = "`off`: the window plays no sound"},
    {.name = "TAHLOS_VOLUME",
     .kind = WholeNumber{&Settings::volume, 0, 100},
     .default_value = "80",
     .meaning = "playback volume, 0..100 (the window and TAHLOS_AUDIO)"},
    {.name = "TAHLOS_AUDIO",
     .kind = AnyText{&Settings::audio},
     .default_text = "none",
     .meaning = "a WAV file of what would be heard, on the clock (window or headless)"},
    {.name = "TAHLOS_JOURNAL",
     .kind = AnyText{&Settings::journal},
     .default_text = "tickets file + `.show`",
     .meaning = "the journal written at the pause after every draw, from which an interrupted show goes on; `off`: "
                "none"},
    {.name = "TAHLOS_RESUME",
     .kind = Choice{&Settings::resume, kResumeAnswers},
     .default_text = "ask",
     .meaning = "`yes` / `no`: answer the question whether to go on with an interrupted show without asking"},
    {.name = "TAHLOS_PRESENTER",
     .kind = Switch{&Settings::presenter, "1"},
     .default_value = "0",
     .meaning = "`1`: the operator's window \"Tahlos – operator\" beside the show (below)"},
    {.name = "TAHLOS_SHOW_DISPLAY",
     .kind = WholeNumber{&Settings::show_display, 0, 63},
     .default_text = "the last display",
     .meaning = "the display the show window goes to, 0 for the first (one that is not there is refused); the operator's window goes to another"},
    {.name = "TAHLOS_LANG",
     .kind = Choice{&Settings::lang, kLanguages},
     .default_value = "cs",
     .meaning = "the operator's window: `cs` (Czech) or `en` (English)"},
    {.name = "TAHLOS_STATE",
     .kind = AnyText{&Settings::state},
     .default_text = "none",
     .meaning = "a file (or FIFO) that receives the show's state as JSON lines, one per change (below); never makes the show wait"},
    {.name = "TAHLOS_MQTT",
     .kind = AnyText{&Settings::mqtt},
     .default_text = "none",
     .meaning = "a broker the show publishes its state to, `mqtt://[USER[:PASSWORD]@]HOST[:PORT]/TOPIC` or "
                "`mqtts://` (TLS, the system's certificates): TOPIC/state the latest, retained, TOPIC/patch each "
                "change (below); never makes the show wait"},
    {.name = "TAHLOS_MQTT_PASSWORD_FILE",
     .kind = AnyText{&Settings::mqtt_password_file},
     .default_text = "none",
     .meaning = "a file whose first line is the password of TAHLOS_MQTT's user, so that it need not stand in the "
                "environment"},
    {.name = "TAHLOS_WEB",
     .kind = EndpointText{&Settings::web},
     .default_text = "none",
     .meaning = "`ADDR:PORT` (e.g. `0.0.0.0:8080`, `[::1]:8080`; port 0: any free one) where the hall board, the "
                "overlay and the players' cards are served, read-only (below)"},
    {.name = "TAHLOS_WEB_CLIENTS",
     .kind = WholeNumber{&Settings::web_clients, 1, 100000},
     .default_value = "10000",
     .meaning = "the most connections the web server holds at once; more are closed as they come"},
    // Checked last of the show's: the host is chosen once the rest stand.
    {.name = "TAHLOS_VIDEO",
     .kind = Choice{&Settings::video, kVideos},
     .default_value = "window",
     .meaning = "`window` (SDL2) or `headless`"},
    {.name = "TAHLOS_PAPER",
     .kind = Choice{&CardSettings::paper, kPapers, true},
     .default_value = "a4",
     .meaning = "the cards (`tahlos-cards`): `a4` or `letter`, in any letter case"},
    {.name = "TAHLOS_WEB_URL",
     .kind = WebAddress{&CardSettings::web_url},
     .default_text = "none",
     .meaning = "the cards (`tahlos-cards`): the address players reach the pages at (`http://HOST:PORT`), "
                "printed as a QR code on each card"},
};

// A row's default as the README gives it.
constexpr std::string_view DocumentedDefault(const SettingRow& row) {
  return row.default_text.empty() ? row.default_value : row.default_text;
}

// Whether tahlos-cards reads the row (and the show does not).
constexpr bool ForCards(const SettingRow& row) {
  return std::visit(
      [](const auto& kind) { return std::is_same_v<OwnerOf<std::decay_t<decltype(kind)>>, CardSettings>; }, row.kind);
}

}  // namespace tahlos
