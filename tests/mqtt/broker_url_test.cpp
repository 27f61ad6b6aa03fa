// TAHLOS_MQTT's URL: what is read from it, what is refused and why, and that
// the password never shows.
#include <gtest/gtest.h>

#include "mqtt/broker_url.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

struct GoodUrl {
  const char* text;
  BrokerUrl url;
};

class BrokerUrlGood : public ::testing::TestWithParam<GoodUrl> {};

TEST_P(BrokerUrlGood, ReadsEveryPart) {
  std::string why;
  const std::optional<BrokerUrl> url = ParseBrokerUrl(GetParam().text, why);
  ASSERT_TRUE(url) << why;
  EXPECT_EQ(*url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, BrokerUrlGood,
    ::testing::Values(
        GoodUrl{"mqtt://broker/show", {false, "", std::nullopt, "broker", 1883, "show"}},
        GoodUrl{"mqtts://broker.example:8884/a/b", {true, "", std::nullopt, "broker.example", 8884, "a/b"}},
        GoodUrl{"mqtts://broker.example/a", {true, "", std::nullopt, "broker.example", 8883, "a"}},
        GoodUrl{"mqtt://tahlos:p%40ss%3aw@127.0.0.1:1883/tahlos",
                {false, "tahlos", "p@ss:w", "127.0.0.1", 1883, "tahlos"}},
        GoodUrl{"mqtt://a:b@c@h/t", {false, "a", "b@c", "h", 1883, "t"}},
        GoodUrl{"mqtt://viewer@[::1]:1999/t", {false, "viewer", std::nullopt, "::1", 1999, "t"}},
        GoodUrl{"mqtt://u:@h/t", {false, "u", "", "h", 1883, "t"}}));

struct BadUrl {
  const char* text;
  const char* why;  // a part of the reason
};

class BrokerUrlBad : public ::testing::TestWithParam<BadUrl> {};

TEST_P(BrokerUrlBad, IsRefusedWithItsReasonAndNoPassword) {
  std::string why;
  EXPECT_FALSE(ParseBrokerUrl(GetParam().text, why));
  EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
  EXPECT_EQ(why.find("s3cr"), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, BrokerUrlBad,
    ::testing::Values(BadUrl{"http://h/t", "not an mqtt:// or mqtts:// URL"},
                      BadUrl{"mqtt:/h/t", "not an mqtt://"},
                      BadUrl{"mqtt://h", "no topic"},
                      BadUrl{"mqtt://h/", "no topic"},
                      BadUrl{"mqtt://h:0/t", "the port '0'"},
                      BadUrl{"mqtt://h:65536/t", "the port '65536'"},
                      BadUrl{"mqtt://h:x/t", "the port 'x'"},
                      BadUrl{"mqtt://h:/t", "the port ''"},
                      BadUrl{"mqtt://:1883/t", "no host"},
                      BadUrl{"mqtt://u:s3cr@/t", "no host"},
                      BadUrl{"mqtt://h/a/#", "wildcard"},
                      BadUrl{"mqtt://h/a/+/b", "wildcard"},
                      BadUrl{"mqtt://h/a?x=1", "query"},
                      BadUrl{"mqtt://h//a", "begins or ends with /"},
                      BadUrl{"mqtt://h/a/", "begins or ends with /"},
                      BadUrl{"mqtt://u:s3cr%4@h/t", "broken %-escape in the password"},
                      BadUrl{"mqtt://u%zz:s3cr@h/t", "broken %-escape in the user"},
                      BadUrl{"mqtt://:s3cr@h/t", "empty user"},
                      BadUrl{"mqtt://[::1/t", "without its ]"},
                      BadUrl{"mqtt://[::1]x/t", "after the IPv6"},
                      BadUrl{"mqtt://h:1:2/t", "the port '1:2'"}));

struct Shown {
  const char* text;
  const char* shown;
};

class BrokerUrlShown : public ::testing::TestWithParam<Shown> {};

TEST_P(BrokerUrlShown, MasksThePasswordAndNamesThePort) {
  std::string why;
  const std::optional<BrokerUrl> url = ParseBrokerUrl(GetParam().text, why);
  ASSERT_TRUE(url) << why;
  EXPECT_EQ(url->Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Urls, BrokerUrlShown,
                         ::testing::Values(Shown{"mqtt://tahlos:s3cret@h:1/t", "mqtt://tahlos:***@h:1/t"},
                                           Shown{"mqtt://h/t", "mqtt://h:1883/t"},
                                           Shown{"mqtts://u@[::1]/t/v", "mqtts://u@[::1]:8883/t/v"},
                                           Shown{"mqtt://a%40b:x@h/t", "mqtt://a%40b:***@h:1883/t"}));

struct PasswordFile {
  const char* name;
  const char* bytes;
  std::optional<std::string> password;
};

class BrokerPasswordFile : public ::testing::TestWithParam<PasswordFile> {};

TEST_P(BrokerPasswordFile, GivesItsFirstLine) {
  const std::string path = test::MakeTempDir() + "/password";
  test::WriteWholeFile(path, GetParam().bytes);
  std::string why;
  EXPECT_EQ(ReadPasswordFile(path, why), GetParam().password) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokerPasswordFile,
    ::testing::Values(PasswordFile{"Line", "s3cret\n", "s3cret"}, PasswordFile{"NoNewline", "s3cret", "s3cret"},
                      PasswordFile{"Crlf", "s3cret\r\nsecond\n", "s3cret"},
                      PasswordFile{"Spaces", " a b \n", " a b "}, PasswordFile{"Empty", "", std::nullopt},
                      PasswordFile{"EmptyFirstLine", "\ns3cret\n", std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BrokerPasswordFile, ThatCannotBeReadIsNamed) {
  std::string why;
  EXPECT_FALSE(ReadPasswordFile(test::MakeTempDir() + "/missing", why));
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

}  // namespace
}  // namespace tahlos
