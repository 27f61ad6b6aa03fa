// The input-script parser on any text: a bad script names the line of its
// first bad line (the lines before it parse, that line alone does not), and a
// good one gives only events the host can carry out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/script.h"

namespace {

using namespace tahlos;

// Lines as the parser counts them: a last line without a break counts too.
size_t Radku(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::string_view Prvnich(std::string_view text, size_t radku) {
  size_t end = 0;
  for (size_t i = 0; i < radku && end < text.size(); ++i) {
    const size_t nl = text.find('\n', end);
    end = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  return text.substr(0, end);
}

bool Proveditelna(const ScriptAction& a) {
  using Kind = ScriptAction::Kind;
  switch (a.kind) {
    case Kind::Click:
    case Kind::Press:
    case Kind::Release:
      return a.button == kLeftButton || a.button == kRightButton || a.button == kMiddleButton;
    case Kind::Move: return a.x >= 0 && a.x <= 639 && a.y >= 0 && a.y <= 479;
    case Kind::Key: return a.key.ascii != 0 || a.key.scan != 0;
    case Kind::Shot:
      return !a.name.empty() && a.name != "." && a.name != ".." && a.name.find('/') == std::string::npos;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t radku = Radku(text);
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    const size_t n = std::stoul(error.substr(5));
    if (n < 1 || n > radku || error.find(": ", 5) == std::string::npos) std::abort();
    Script pred;
    std::string jina;
    if (!ParseScript(Prvnich(text, n - 1), pred, jina)) std::abort();
    if (ParseScript(Prvnich(text, n), pred, jina) || jina != error) std::abort();
    return 0;
  }
  int posledni = 0;
  for (const TimedAction& t : script.timed) {
    if (t.line <= posledni || static_cast<size_t>(t.line) > radku || !Proveditelna(t.action)) std::abort();
    posledni = t.line;
  }
  posledni = 0;
  for (const CueTrigger& t : script.triggers) {
    if (t.line <= posledni || static_cast<size_t>(t.line) > radku || !Proveditelna(t.action)) std::abort();
    if (t.nth < 1 || t.suffix.empty() || t.suffix[0] == '#') std::abort();
    posledni = t.line;
  }
  return 0;
}
