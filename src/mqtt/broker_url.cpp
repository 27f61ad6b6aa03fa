/*
 * Turns the two settings into a BrokerUrl, or a reason why not. ParseBrokerUrl cuts the text into
 * user, host and topic parts, and helpers read them one after another, filling url and leaving the
 * first problem found in why. They only report; BrokerFromSettings is what ends the program. It
 * adds a password from the file last, and only to a URL that has a user and no password yet.
 */
#include "mqtt/broker_url.h"

#include <charconv>
#include <fstream>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes to bytes; nullopt for a broken one.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // An escape cut off by the end of the text counts as broken, like a wrong digit: "%4" leaves
    // lo at -1. A whole one such as %4A gives 4 * 16 + 10 = 74, the letter J.
    const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// "%" and the characters that would end the user or the password.
std::string Escape(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Taken unsigned, so bytes from 0x80 up compare as above 0x7e and c >> 4 stays within kHex; @
  // becomes %40.
  for (unsigned char c : s) {
    if (c == '%' || c == ':' || c == '@' || c == '/' || c < 0x21 || c > 0x7e) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A topic the show may publish under: no wildcards, no empty level at
// either end, no control characters.
bool GoodTopic(std::string_view topic, std::string& why) {
  if (topic.empty()) {
    why = "no topic (mqtt://HOST:PORT/TOPIC)";
    return false;
  }
  if (topic.front() == '/' || topic.back() == '/') {
    why = "the topic '" + std::string(topic) + "' begins or ends with /";
    return false;
  }
  for (unsigned char c : topic) {
    if (c == '+' || c == '#' || c < 0x20 || c == 0x7f) {
      why = "the topic may hold no wildcard (+ #) or control character";
      return false;
    }
  }
  return true;
}

bool ReadPort(std::string_view text, BrokerUrl& url, std::string& why) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or space and stops at the first character that is no digit, so
  // "1883x" fails by end, "70000" by the range, and a number too big for unsigned by ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
    why = "the port '" + std::string(text) + "' is not a number in 1..65535";
    return false;
  }
  url.port = static_cast<uint16_t>(value);
  return true;
}

// HOST, HOST:PORT, [V6] or [V6]:PORT.
bool ReadHostPort(std::string_view s, uint16_t default_port, BrokerUrl& url, std::string& why) {
  url.port = default_port;
  std::string_view rest;
  // Brackets keep the colons of an IPv6 address together: [::1]:1884 gives host ::1 and rest
  // :1884, while a bare ::1 is cut at its first colon and refused as "no host".
  if (s.starts_with('[')) {
    const size_t close = s.find(']');
    if (close == std::string_view::npos) {
      why = "an IPv6 address without its ]";
      return false;
    }
    url.host = std::string(s.substr(1, close - 1));
    rest = s.substr(close + 1);
  } else {
    const size_t colon = s.find(':');
    url.host = std::string(s.substr(0, colon));
    if (colon != std::string_view::npos) rest = s.substr(colon);
  }
  if (url.host.empty()) {
    why = "no host";
    return false;
  }
  if (rest.empty()) return true;
  if (!rest.starts_with(':')) {
    why = "text after the IPv6 address";
    return false;
  }
  return ReadPort(rest.substr(1), url, why);
}

bool ReadUser(std::string_view s, BrokerUrl& url, std::string& why) {
  // Split before unescaping, so a colon in the user name can be written %3A: a%3Ab:c is user a:b
  // with password c.
  const size_t colon = s.find(':');
  const auto user = Unescape(s.substr(0, colon));
  if (!user || user->empty()) {
    why = user ? "an empty user name before @" : "a broken %-escape in the user name";
    return false;
  }
  url.user = *user;
  // Without a colon the password stays unset; "user:" sets an empty one, which BrokerFromSettings
  // still counts as given.
  if (colon == std::string_view::npos) return true;
  const auto password = Unescape(s.substr(colon + 1));
  if (!password) {
    why = "a broken %-escape in the password";
    return false;
  }
  url.password = *password;
  return true;
}

}  // namespace

std::string BrokerUrl::Shown() const {
  std::string out = tls ? "mqtts://" : "mqtt://";
  if (!user.empty()) out += Escape(user) + (password ? ":***@" : "@");
  out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return out + ":" + std::to_string(port) + "/" + topic;
}

std::optional<BrokerUrl> ParseBrokerUrl(std::string_view text, std::string& why) {
  BrokerUrl url;
  uint16_t default_port = 0;
  if (text.starts_with("mqtt://")) {
    default_port = 1883;
    text.remove_prefix(7);
  } else if (text.starts_with("mqtts://")) {
    url.tls = true;
    default_port = 8883;
    text.remove_prefix(8);
  } else {
    why = "not an mqtt:// or mqtts:// URL";
    return std::nullopt;
  }
  // The first slash ends the host part, so one in the user or password must be written %2F, while
  // the topic may hold more.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    why = "no topic (mqtt://HOST:PORT/TOPIC)";
    return std::nullopt;
  }
  std::string_view authority = text.substr(0, slash);
  const std::string_view topic = text.substr(slash + 1);
  if (topic.find_first_of("?#") != std::string_view::npos) {
    why = "the topic may hold no wildcard (+ #) or query (?)";
    return std::nullopt;
  }
  // The last @ counts, so an unescaped one in the password is kept: u:p@q@h is password p@q at
  // host h.
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    if (!ReadUser(authority.substr(0, at), url, why)) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  if (!ReadHostPort(authority, default_port, url, why) || !GoodTopic(topic, why)) return std::nullopt;
  url.topic = std::string(topic);
  return url;
}

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    why = "cannot read '" + path + "'";
    return std::nullopt;
  }
  // getline takes off the newline, but a CRLF file leaves its \r. Nothing else is trimmed or
  // unescaped: spaces and % belong to the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    why = "'" + path + "' holds no password on its first line";
    return std::nullopt;
  }
  return line;
}

BrokerUrl BrokerFromSettings(const std::string& text, const std::string& password_file) {
  std::string why;
  std::optional<BrokerUrl> url = ParseBrokerUrl(text, why);
  // The value is not repeated: it may hold the password.
  if (!url) Fail("TAHLOS_MQTT: " + why);
  // Relies on Fail not returning, as url is dereferenced from here on.
  if (password_file.empty()) return *url;
  if (url->user.empty()) Fail("TAHLOS_MQTT_PASSWORD_FILE: the URL in TAHLOS_MQTT names no user (mqtt://USER@HOST/TOPIC)");
  if (url->password) Fail("TAHLOS_MQTT_PASSWORD_FILE: TAHLOS_MQTT holds a password already; give it in one place");
  url->password = ReadPasswordFile(password_file, why);
  if (!url->password) Fail("TAHLOS_MQTT_PASSWORD_FILE: " + why);
  return *url;
}

}  // namespace tahlos
