// SPDX-License-Identifier: MIT
#include "core/fetch/endpoint.h"
#include "system_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace varkon::fetch {
namespace {

// Checks how a server setting becomes a host and a port, what is said when it cannot, and how a
// server is written in a Host header. ParseServerSetting takes the bare text, ServerFromSetting
// adds the built-in server for a null or empty value, and StatusServerFromEnvironment reads the
// variable and gives either a server or a complaint. An IPv6 host is held without its brackets:
// parsing takes them off and the header puts them back. The last suite has no fixed answers, but
// compares the parser with the system's own.
struct SettingCase {
    const char* name;
    const char* setting;
    // When this is false, host and port are not looked at, and the cases leave them empty and 0.
    bool valid;
    const char* host;
    std::uint16_t port;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseServerSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(ParseServerSettingTest, ParsesOrRejects) {
    const SettingCase& c = GetParam();
    const auto endpoint = ParseServerSetting(c.setting);
    // Must be an ASSERT: if a valid setting were refused, the lines below would read through an
    // empty optional.
    ASSERT_EQ(endpoint.has_value(), c.valid) << c.setting;
    if (c.valid) {
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
    }
}

// A setting without a port gets 80, and both ends of the range, 1 and 65535, are accepted while 0
// and 65536 are not. An IPv6 address needs its brackets, because its own colons could not be told
// from the one before a port. Brackets around anything else, as in [host]:80, are refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, ParseServerSettingTest,
    ::testing::Values(
        SettingCase{"NameOnly", "status.example.org", true, "status.example.org", 80},
        SettingCase{"NameAndPort", "localhost:8080", true, "localhost", 8080},
        SettingCase{"Ipv4AndPort", "127.0.0.1:65535", true, "127.0.0.1", 65535},
        SettingCase{"Ipv6Bracketed", "[::1]", true, "::1", 80},
        SettingCase{"Ipv6AndPort", "[::1]:8080", true, "::1", 8080},
        SettingCase{"LowestPort", "host:1", true, "host", 1}, SettingCase{"Empty", "", false, "", 0},
        SettingCase{"PortZero", "host:0", false, "", 0}, SettingCase{"PortTooLarge", "host:65536", false, "", 0},
        SettingCase{"PortNotNumber", "host:http", false, "", 0}, SettingCase{"PortSigned", "host:+80", false, "", 0},
        SettingCase{"EmptyPort", "host:", false, "", 0}, SettingCase{"NoHost", ":8080", false, "", 0},
        SettingCase{"Ipv6Unbracketed", "::1", false, "", 0}, SettingCase{"Ipv6Unclosed", "[::1:8080", false, "", 0},
        SettingCase{"Ipv6NotAnAddress", "[host]:80", false, "", 0},
        SettingCase{"JunkAfterBracket", "[::1]x", false, "", 0}, SettingCase{"Url", "http://host/", false, "", 0},
        SettingCase{"Blank", "host name", false, "", 0}, SettingCase{"TwoPorts", "host:80:81", false, "", 0}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST(ServerFromSetting, UnsetOrEmptyGivesTheBuiltInServerOnPort80) {
    // The cast gives both values the type const char*; a bare nullptr and a literal would not make
    // a list of one type.
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        const auto endpoint = ServerFromSetting(setting);
        ASSERT_TRUE(endpoint.has_value());
        EXPECT_EQ(endpoint->host, VARKON_TEST_STATUS_HOST);
        EXPECT_EQ(endpoint->port, 80);
    }
    EXPECT_EQ(DefaultEndpoint().host, VARKON_TEST_STATUS_HOST);
}

TEST(ServerFromSetting, ValueReplacesHostAndPort) {
    const auto endpoint = ServerFromSetting("127.0.0.1:9");
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->host, "127.0.0.1");
    EXPECT_EQ(endpoint->port, 9);
    // A malformed value gives no server at all. It does not fall back to the built-in one, so a
    // typing error cannot go unnoticed.
    EXPECT_FALSE(ServerFromSetting("bad host").has_value());
}

TEST(InvalidSettingMessage, IsOneLineNamingTheVariableAndValue) {
    // The line feed inside the value has to come out as a question mark, or the message would
    // break into two lines.
    const std::string message = InvalidSettingMessage("bad\nhost");
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find("VARKON_STATUS_SERVER"), std::string::npos);
    EXPECT_NE(message.find("bad?host"), std::string::npos);
}

// The window's box says the same in Russian, the value quoted as in the English line.
TEST(InvalidSettingBoxText, SaysTheFaultInRussian) {
    // The literal is split after \x93 because a hex escape takes in all the hex digits that follow
    // it: the digits of 65535 would otherwise become part of the escape.
    EXPECT_EQ(InvalidSettingBoxText("127.0.0.1:99999"),
              "Сервер в VARKON_STATUS_SERVER=\"127.0.0.1:99999\" задан неверно: порт 99999 вне 1\xE2\x80\x93"
              "65535");
    EXPECT_EQ(InvalidSettingBoxText("bad\nhost"),
              "Сервер в VARKON_STATUS_SERVER=\"bad?host\" задан неверно: нужно ХОСТ[:ПОРТ], адрес IPv6 \xE2\x80\x94 "
              "[АДРЕС][:ПОРТ]");
}

// A malformed value and the end of its complaint: a port of digits outside 1-65535 after a good
// server part is named as such; every other fault gets the general form.
struct MessageCase {
    const char* name;
    const char* setting;
    // Only the end of the message is compared, so a case may give as much or as little of it as it
    // needs.
    const char* ending;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidSettingMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(InvalidSettingMessageTest, NamesTheFault) {
    const MessageCase& c = GetParam();
    // Makes sure that the case really is a refused setting, so that a message is not tested for a
    // value the parser accepts.
    ASSERT_FALSE(ParseServerSetting(c.setting).has_value()) << c.setting;
    const std::string message = InvalidSettingMessage(c.setting);
    const std::string ending = c.ending;
    // Keeps the subtraction below from wrapping when the message is shorter than the expected
    // ending.
    ASSERT_GE(message.size(), ending.size()) << message;
    EXPECT_EQ(message.substr(message.size() - ending.size()), ending) << message;
}

// The general form, used when the fault is not simply a port number out of range.
constexpr const char* kGeneral = "is not a valid server: expected HOST[:PORT], an IPv6 address as [ADDRESS][:PORT]";

// PortLongDigits has 30 digits, more than a 64-bit number can hold, and must still be named in
// full as out of range. The value in host:000080 is 80, so calling it out of range would be untrue
// and it gets the general form. In "bad host:99999", ":99999" and "[::1:99999" the server part is
// wrong as well, and that comes before the port.
const MessageCase kMessageCases[] = {
    {"PortAboveRange", "127.0.0.1:99999",
     "is not a valid server: the port 99999 is outside 1\xE2\x80\x93"
     "65535"},
    {"PortJustAbove", "host:65536",
     "the port 65536 is outside 1\xE2\x80\x93"
     "65535"},
    {"PortZero", "host:0",
     "the port 0 is outside 1\xE2\x80\x93"
     "65535"},
    {"PortLongDigits", "host:123456789012345678901234567890",
     "the port 123456789012345678901234567890 is outside 1\xE2\x80\x93"
     "65535"},
    {"Ipv6PortAboveRange", "[::1]:70000",
     "the port 70000 is outside 1\xE2\x80\x93"
     "65535"},
    {"PortInRangeWithLongZeros", "host:000080", kGeneral},
    {"PortNotNumber", "host:http", kGeneral},
    {"PortSigned", "host:-1", kGeneral},
    {"EmptyPort", "host:", kGeneral},
    {"BadHostBigPort", "bad host:99999", kGeneral},
    {"NoHost", ":99999", kGeneral},
    {"TwoPorts", "host:80:99999", kGeneral},
    {"Ipv6Unbracketed", "::1", kGeneral},
    {"Ipv6Unclosed", "[::1:99999", kGeneral},
};

INSTANTIATE_TEST_SUITE_P(Values, InvalidSettingMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                             return std::string(info.param.name);
                         });

// The environment's value (nullptr: unset) and what the program gets from it: a server, or the
// complaint it shows before it exits with status 2.
struct EnvironmentCase {
    const char* name;
    const char* value;
    const char* host; // nullptr when the value is rejected
    std::uint16_t port;
    const char* complaint;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusServerFromEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    // Runs after each test of this suite, also when an ASSERT ended it early, so a value set here
    // does not reach later tests in the same process.
    void TearDown() override { testsupport::SetEnvironmentValue("VARKON_STATUS_SERVER", nullptr); }
};

TEST_P(StatusServerFromEnvironmentTest, GivesTheServerOrTheComplaint) {
    const EnvironmentCase& c = GetParam();
    // Has to come before the call below, which reads the variable; a null value leaves it unset.
    testsupport::SetEnvironmentValue("VARKON_STATUS_SERVER", c.value);
    const ServerSetting setting = StatusServerFromEnvironment();
    // Exactly one of the two results is filled: a server with an empty complaint, or a complaint
    // with no server.
    if (c.host) {
        ASSERT_TRUE(setting.server.has_value());
        EXPECT_EQ(setting.server->host, c.host);
        EXPECT_EQ(setting.server->port, c.port);
        EXPECT_EQ(setting.complaint, "");
    } else {
        EXPECT_FALSE(setting.server.has_value());
        EXPECT_EQ(setting.complaint, c.complaint);
    }
}

// Unset and empty are separate cases with the same result, the built-in server on port 80. The
// complaints are compared as a whole here, including the variable's name and the quoted value,
// where the tab is shown as a question mark.
const EnvironmentCase kEnvironmentCases[] = {
    {"Unset", nullptr, VARKON_TEST_STATUS_HOST, 80, ""},
    {"Empty", "", VARKON_TEST_STATUS_HOST, 80, ""},
    {"Ipv6WithPort", "[::1]:8080", "::1", 8080, ""},
    {"NameWithPort", "status.local:9", "status.local", 9, ""},
    {"PortTooLarge", "127.0.0.1:99999", nullptr, 0,
     "VARKON_STATUS_SERVER=\"127.0.0.1:99999\" is not a valid server: the port 99999 is outside 1\xE2\x80\x93"
     "65535"},
    {"ControlByteShownAsQuestionMark", "bad\thost", nullptr, 0,
     "VARKON_STATUS_SERVER=\"bad?host\" is not a valid server: expected HOST[:PORT], an IPv6 address as "
     "[ADDRESS][:PORT]"},
};

INSTANTIATE_TEST_SUITE_P(Values, StatusServerFromEnvironmentTest, ::testing::ValuesIn(kEnvironmentCases),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
                             return std::string(info.param.name);
                         });

struct HostHeaderCase {
    const char* name;
    // The host is given as parsing leaves it, so an IPv6 address has no brackets here.
    Endpoint server;
    const char* expected;
    friend void PrintTo(const HostHeaderCase& c, std::ostream* out) { *out << c.name; }
};

class HostHeaderTextTest : public ::testing::TestWithParam<HostHeaderCase> {};

// The port is named unless it is 80, and an IPv6 literal keeps its brackets before it.
TEST_P(HostHeaderTextTest, NamesThePortUnlessItIs80) {
    EXPECT_EQ(HostHeaderText(GetParam().server), GetParam().expected);
}

// Without its brackets, ::1 on port 8080 would read as the longer address ::1:8080. Ports 1 and
// 65535 show that only 80 is left out.
INSTANTIATE_TEST_SUITE_P(Servers, HostHeaderTextTest,
                         ::testing::Values(HostHeaderCase{"NameOnPort80", {"varkon.example", 80}, "varkon.example"},
                                           HostHeaderCase{"NameOnPort81", {"varkon.example", 81}, "varkon.example:81"},
                                           HostHeaderCase{"Ipv4OnPort8080", {"127.0.0.1", 8080}, "127.0.0.1:8080"},
                                           HostHeaderCase{"Ipv6OnPort80", {"::1", 80}, "[::1]"},
                                           HostHeaderCase{"Ipv6OnPort8080", {"::1", 8080}, "[::1]:8080"},
                                           HostHeaderCase{"Port1", {"h", 1}, "h:1"},
                                           HostHeaderCase{"Port65535", {"h", 65535}, "h:65535"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

class Ipv6LiteralTest : public ::testing::TestWithParam<const char*> {};

// A bracketed server is accepted exactly when the system's own parser takes it for an IPv6 address.
TEST_P(Ipv6LiteralTest, AcceptedExactlyWhenTheSystemParsesIt) {
    const std::string literal = GetParam();
    // The system's answer is the expected one, so a literal on which systems differ still has to
    // match on the one running the test.
    const bool system = testsupport::SystemParsesIpv6Address(literal);
    const auto endpoint = ParseServerSetting("[" + literal + "]:80");
    EXPECT_EQ(endpoint.has_value(), system) << literal;
    if (endpoint) {
        // The host is kept as it was typed, without brackets but also without shortening:
        // 2001:0db8:0000:0000:0000:ff00:0042:8329 keeps its zeros.
        EXPECT_EQ(endpoint->host, literal);
    }
}

// The list mixes whole and shortened addresses, IPv4 endings, and forms with too many or too few
// groups, two shortenings, stray colons or a zone name. No result is noted beside them, so a new
// literal can be added without working out whether it is valid.
INSTANTIATE_TEST_SUITE_P(Literals, Ipv6LiteralTest,
                         ::testing::Values("::", "::1", "1::", "fe80::1", "2001:db8::8a2e:370:7334",
                                           "2001:0db8:0000:0000:0000:ff00:0042:8329", "1:2:3:4:5:6:7:8",
                                           "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8", "::ffff:192.0.2.1",
                                           "1:2:3:4:5:6:192.0.2.1", "::192.0.2.1", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7",
                                           "1:::2", "1::2::3", ":1::2", "1::2:", "12345::", "g::1", "::ffff:192.0.2",
                                           "::ffff:192.0.2.256", "::ffff:192.0.02.1", "1:2:3:4:5:6:7:192.0.2.1",
                                           "::1.2.3.4:5", "", ":", "::1%eth0", "[::1]"));

} // namespace varkon::fetch
