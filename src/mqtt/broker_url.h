// The broker the show publishes to (TAHLOS_MQTT), read from its URL:
//   mqtt://[USER[:PASSWORD]@]HOST[:PORT]/TOPIC     (port 1883)
//   mqtts://[USER[:PASSWORD]@]HOST[:PORT]/TOPIC    (TLS, port 8883)
// USER and PASSWORD may hold %XX escapes; HOST may be [IPv6]. The password
// may instead come from a file (TAHLOS_MQTT_PASSWORD_FILE), so that it need
// not stand in the environment. Nothing here prints the password: Shown()
// masks it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tahlos {

struct BrokerUrl {
  bool tls = false;
  std::string user;                     // empty: anonymous
  std::optional<std::string> password;  // only with a user
  std::string host;
  uint16_t port = 0;
  std::string topic;  // the show's topics are TOPIC/state and TOPIC/patch

  // The URL as it may be shown: the password as ***.
  std::string Shown() const;
  bool operator==(const BrokerUrl&) const = default;
};

// The broker of a URL, or nullopt and why not (why never holds the password).
std::optional<BrokerUrl> ParseBrokerUrl(std::string_view text, std::string& why);

// The password held in a file: its first line, without the line's end. A
// file that cannot be read, or an empty password, is nullopt and why.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& why);

// The whole setting: the URL, with the password from the file when one is
// named. A bad value stops the program with one line naming the variable.
BrokerUrl BrokerFromSettings(const std::string& url, const std::string& password_file);

}  // namespace tahlos
