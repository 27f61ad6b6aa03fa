#include "platform/runtime/settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

template <typename T>
T WholeNumber(const char* name, const std::string& text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    Fail(std::string(name) + ": '" + text + "' is not a whole number in " + std::to_string(min) + ".." +
         std::to_string(max));
  }
  return value;
}

bool Switch(const char* name, const std::string& text, std::string_view on) {
  if (text == on) return true;
  if (text == "0" || text == "none") return false;
  Fail(std::string(name) + ": unknown value '" + text + "' (use " + std::string(on) + " or 0)");
}

bool OnOff(const char* name, const std::string& text) {
  if (text == "on" || text == "1") return true;
  if (text == "off" || text == "0") return false;
  Fail(std::string(name) + ": unknown value '" + text + "' (use on or off)");
}

// A folder opens as a stream of no lines; a show without its script must not
// pass for one with it.
const std::string& ScriptFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) Fail("TAHLOS_INPUT: cannot read '" + path + "': Is a directory");
  return path;
}

Resume ResumeAnswer(const std::string& text) {
  if (text == "yes") return Resume::Yes;
  if (text == "no") return Resume::No;
  Fail("TAHLOS_RESUME: unknown value '" + text + "' (use yes or no)");
}

const std::string& Language(const std::string& text) {
  if (text != "cs" && text != "en") Fail("TAHLOS_LANG: unknown value '" + text + "' (use cs or en)");
  return text;
}

Settings Read() {
  Settings s;
  if (auto v = Env("TAHLOS_VIDEO")) s.video = *v;
  if (auto v = Env("TAHLOS_FULLSCREEN")) s.fullscreen = Switch("TAHLOS_FULLSCREEN", *v, "1");
  if (auto v = Env("TAHLOS_SCALE")) s.scale = WholeNumber<int>("TAHLOS_SCALE", *v, 1, 64);
  if (auto v = Env("TAHLOS_SEED")) s.seed = WholeNumber<uint64_t>("TAHLOS_SEED", *v, 0, UINT64_MAX);
  if (auto v = Env("TAHLOS_INPUT")) s.input = ScriptFile(*v);
  if (auto v = Env("TAHLOS_OPERATOR")) s.auto_operator = Switch("TAHLOS_OPERATOR", *v, "auto");
  if (auto v = Env("TAHLOS_SHOTS")) s.shots = *v;
  if (auto v = Env("TAHLOS_TIMEOUT_MS")) s.timeout_ms = WholeNumber<uint32_t>("TAHLOS_TIMEOUT_MS", *v, 0, UINT32_MAX);
  if (auto v = Env("TAHLOS_CUELOG")) s.cuelog = *v;
  if (auto v = Env("TAHLOS_DRIVE_D")) s.drive_d = *v;
  if (auto v = Env("TAHLOS_LPT1")) s.lpt1 = *v;
  if (auto v = Env("TAHLOS_RECORD")) s.record = *v;
  if (auto v = Env("TAHLOS_CLOCK_RATE")) s.clock_rate = WholeNumber<int>("TAHLOS_CLOCK_RATE", *v, 1, 64);
  if (auto v = Env("TAHLOS_TRACE")) s.trace = *v;
  if (auto v = Env("TAHLOS_SOUND")) s.sound = OnOff("TAHLOS_SOUND", *v);
  if (auto v = Env("TAHLOS_VOLUME")) s.volume = WholeNumber<int>("TAHLOS_VOLUME", *v, 0, 100);
  if (auto v = Env("TAHLOS_AUDIO")) s.audio = *v;
  if (auto v = Env("TAHLOS_JOURNAL")) s.journal = *v;
  if (auto v = Env("TAHLOS_RESUME")) s.resume = ResumeAnswer(*v);
  if (auto v = Env("TAHLOS_PRESENTER")) s.presenter = Switch("TAHLOS_PRESENTER", *v, "1");
  if (auto v = Env("TAHLOS_SHOW_DISPLAY")) s.show_display = WholeNumber<int>("TAHLOS_SHOW_DISPLAY", *v, 0, 63);
  if (auto v = Env("TAHLOS_LANG")) s.lang = Language(*v);
  if (auto v = Env("TAHLOS_STATE")) s.state = *v;
  return s;
}

std::optional<Settings>& Cached() {
  static std::optional<Settings> settings;
  return settings;
}

}  // namespace

const Settings& GetSettings() {
  if (!Cached()) Cached() = Read();
  return *Cached();
}

void ReloadSettings() { Cached().reset(); }

Paper PaperSetting() {
  const std::optional<std::string> v = Env("TAHLOS_PAPER");
  if (!v || *v == "a4") return Paper::kA4;
  if (*v == "letter") return Paper::kLetter;
  Fail("TAHLOS_PAPER: unknown value '" + *v + "' (use a4 or letter)");
}

}  // namespace tahlos
