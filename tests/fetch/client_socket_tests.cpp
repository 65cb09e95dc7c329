// SPDX-License-Identifier: MIT
#include "fetch/client_socket.h"

#include "fetch_probe.h"
#include "locale_scope.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cerrno>

namespace varkon::fetch {
namespace {

using testing::RunUntil;
using namespace std::chrono_literals;
using testsupport::ConnectionScript;
using testsupport::Ending;
using testsupport::Piece;
using testsupport::TestServer;

// Checks how socket failures are numbered and worded, and how a ClientSocket behaves against a
// scripted server on this machine. The first tables call the error functions directly. The socket
// tests set a host and a port, call open, which returns before any event, and then wait in
// RunUntil for what they expect. Signals are logged in one list, which also lets a test check that
// an error came after them. The last tests repeat two failures under different locales, because
// the system's message text depends on the locale.
struct CodeCase {
    const char* name;
    int errorNumber;
    int code;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.name;
}

class WinsockErrorCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WinsockErrorCodeTest, MapsSystemErrorNumbers) {
    EXPECT_EQ(WinsockErrorCode(GetParam().errorNumber), GetParam().code);
}

// Expected values are Winsock's numbers for the same conditions. EPIPE and ECONNRESET share 10054,
// so a write to a connection that is already gone is reported as a reset.
INSTANTIATE_TEST_SUITE_P(Codes, WinsockErrorCodeTest,
                         ::testing::Values(CodeCase{"Refused", ECONNREFUSED, 10061},
                                           CodeCase{"TimedOut", ETIMEDOUT, 10060}, CodeCase{"Reset", ECONNRESET, 10054},
                                           CodeCase{"BrokenPipe", EPIPE, 10054},
                                           CodeCase{"Aborted", ECONNABORTED, 10053},
                                           CodeCase{"NetUnreachable", ENETUNREACH, 10051},
                                           CodeCase{"HostUnreachable", EHOSTUNREACH, 10065}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* message;
    int code;
    const char* api;
    const char* expected;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsSocketErrorTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowsSocketErrorTextTest, FormatsAndTrimsTheSystemMessage) {
    const TextCase& c = GetParam();
    EXPECT_EQ(WindowsSocketErrorText(c.message, c.code, c.api), c.expected);
}

// Periods and blanks are trimmed from the end as a mixed run: "Host not found. . " loses all four
// characters, while the period inside "No. such host" stays. A message made of periods alone
// becomes empty, and the blanks on both sides of it remain, which is why two stand before the
// bracket.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsSocketErrorTextTest,
    ::testing::Values(TextCase{"Plain", "Connection reset by peer", 10054, "recv",
                               "Windows socket error: Connection reset by peer (10054), on API 'recv'"},
                      TextCase{"TrailingPeriodsAndBlanks", "Host not found. . ", 11001, "ASync Lookup",
                               "Windows socket error: Host not found (11001), on API 'ASync Lookup'"},
                      TextCase{"InnerPeriodKept", "No. such host", 11001, "send",
                               "Windows socket error: No. such host (11001), on API 'send'"},
                      TextCase{"EmptyMessage", "...", 10054, "send", "Windows socket error:  (10054), on API 'send'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncSocketErrorText, CarriesTheCode) {
    EXPECT_EQ(AsyncSocketErrorText(10061), "Asynchronous socket error 10061");
}

// Everything a ClientSocket emits, in order, with Active as each signal saw it.
struct SocketProbe {
    // The handlers capture this, so the probe has to stay where it was constructed for as long as
    // the socket can emit.
    explicit SocketProbe() : reporter(events), socket(reporter) {
        QObject::connect(&socket, &ClientSocket::connecting, [this] { note("connecting"); });
        QObject::connect(&socket, &ClientSocket::connected, [this] { note("connected"); });
        QObject::connect(&socket, &ClientSocket::dataAvailable, [this] {
            // Logged before the read, so that the mark shows Active as it was when the signal came
            // and not as the read left it.
            note("data");
            // A read may bring no bytes to add; the result is tested before it is used.
            if (auto bytes = socket.readAvailable()) received += *bytes;
        });
        QObject::connect(&socket, &ClientSocket::disconnected, [this] { note("disconnected"); });
    }
    // Appends "+" when the socket is active during the signal and "-" when it is not, so
    // "disconnected-" says that Active was already off when the handler ran.
    void note(const char* event) { events.push_back(std::string(event) + (socket.isActive() ? "+" : "-")); }

    // Members are constructed in this order, and it matters: the reporter is built on the event
    // list and the socket on the reporter.
    std::vector<std::string> events;
    testing::RecordingReporter reporter;
    ClientSocket socket;
    std::string received;
};

TEST(ClientSocket, OpenReturnsAtOnceAndEventsFollowInOrder) {
    TestServer server({ConnectionScript{false, {Piece{"hello", std::chrono::milliseconds(50)}}, Ending::Close}});
    SocketProbe probe;
    probe.socket.setHost("127.0.0.1");
    probe.socket.setPort(server.port());
    probe.socket.open();
    // Nothing may be emitted from inside open itself; the events come once the test starts
    // waiting.
    EXPECT_TRUE(probe.events.empty());
    EXPECT_TRUE(probe.socket.isOpening());
    // Waits for the last event, so the checks below see the whole run. They look at the first
    // three entries and the end, because the bytes may arrive in more than one data event.
    ASSERT_TRUE(RunUntil([&] { return !probe.events.empty() && probe.events.back() == "disconnected-"; }));
    EXPECT_EQ(probe.events.front(), "connecting-");
    EXPECT_EQ(probe.events[1], "connected+");
    EXPECT_EQ(probe.events[2], "data+");
    EXPECT_EQ(probe.received, "hello");
    EXPECT_TRUE(probe.reporter.errors.empty());
    // The address belongs to the live connection and is empty again once that has ended.
    EXPECT_EQ(probe.socket.peerAddressText(), "");
}

TEST(ClientSocket, CloseFromTheProgramDisconnectsInsideTheCall) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    SocketProbe probe;
    probe.socket.setHost("127.0.0.1");
    probe.socket.setPort(server.port());
    probe.socket.open();
    ASSERT_TRUE(RunUntil([&] { return probe.socket.isActive(); }));
    EXPECT_EQ(probe.socket.peerAddressText(), "127.0.0.1");
    probe.socket.close();
    // No waiting between close and this check: the signal has to come before close returns.
    EXPECT_EQ(probe.events.back(), "disconnected-");
    EXPECT_FALSE(probe.socket.isActive());
    // Closing an idle socket has to be silent, so the count below stays at one.
    probe.socket.close();
    EXPECT_EQ(std::count(probe.events.begin(), probe.events.end(), "disconnected-"), 1);
}

TEST(ClientSocket, ClosingWhileOpeningGivesUpWithoutAnyEvent) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    // The numeric address and the name take different ways into a connection, the name needing a
    // lookup first. Giving up has to work on both.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SocketProbe probe;
        probe.socket.setHost(host);
        probe.socket.setPort(server.port());
        probe.socket.open();
        probe.socket.close();
        // Gives a late lookup answer or connect notice time to arrive; without the wait, the empty
        // list would prove little.
        testing::RunFor(200);
        EXPECT_TRUE(probe.events.empty()) << host;
        EXPECT_FALSE(probe.socket.isOpening());
    }
}

TEST(ClientSocket, LookupPrefersAnIpv4Address) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    SocketProbe probe;
    probe.socket.setHost("localhost");
    probe.socket.setPort(server.port());
    probe.socket.open();
    ASSERT_TRUE(RunUntil([&] { return probe.socket.isActive(); }));
    EXPECT_EQ(probe.socket.peerAddressText(), "127.0.0.1");
    probe.socket.close();
}

// After a stopped transfer, a failed lookup must not run the disconnect path: the
// stopped transfer's bytes would otherwise be taken for the new page.
TEST(ClientSocket, FailedLookupAfterAStopReportsOnlyTheError) {
    TestServer server({ConnectionScript{false, {Piece{"partial"}}, Ending::Hold}});
    SocketProbe probe;
    probe.socket.setHost("127.0.0.1");
    probe.socket.setPort(server.port());
    probe.socket.open();
    ASSERT_TRUE(RunUntil([&] { return probe.received == "partial"; }));
    probe.socket.close();
    // Taken after close, so the first connection's own disconnect is already counted and any
    // further event shows up as a difference.
    const std::size_t before = probe.events.size();
    // The .invalid domain is reserved and does not resolve, so the lookup has to fail. The port
    // stays as it was set for the first connection.
    probe.socket.setHost("no-such-host.invalid");
    probe.socket.open();
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }, 5000));
    // Not even "connecting" is logged, so a handler of these signals can't tell that a second
    // start took place.
    EXPECT_EQ(probe.events.size(), before);
    EXPECT_FALSE(probe.socket.isOpening());
    EXPECT_FALSE(probe.socket.isActive());
}

// A send on a connection the server has reset fails: disconnected() runs first, then the
// error names the send operation, and the socket is idle for the next start.
TEST(ClientSocket, FailedSendDisconnectsThenReports) {
    // The reset waits until the client is surely connected: a reset that beats the connect notice
    // would make this a failed connection instead.
    TestServer server({ConnectionScript{false, {Piece{"", std::chrono::milliseconds(200)}}, Ending::Reset}});
    // SocketProbe can't be used here: it reads whatever arrives, and the read would meet the reset
    // first and report it under 'recv'. This test has to leave the failure for the send.
    std::vector<std::string> events;
    testing::RecordingReporter reporter(events);
    ClientSocket socket(reporter);
    bool resetSeen = false;
    QObject::connect(&socket, &ClientSocket::connected, [&] { events.push_back("connected"); });
    // A reset makes the socket readable, so it shows up as a data event. The handler notes it and
    // deliberately does not read.
    QObject::connect(&socket, &ClientSocket::dataAvailable, [&] { resetSeen = true; });
    QObject::connect(&socket, &ClientSocket::disconnected,
                     [&] { events.push_back(socket.isActive() ? "disconnected+" : "disconnected-"); });
    socket.setHost("127.0.0.1");
    socket.setPort(server.port());
    socket.open();
    ASSERT_TRUE(RunUntil([&] { return socket.isActive(); }));
    ASSERT_TRUE(RunUntil([&] { return resetSeen; }));
    // The reset alone changes nothing the caller can see; the socket stays active until an
    // operation on it fails.
    ASSERT_TRUE(socket.isActive());
    EXPECT_FALSE(socket.sendText("GET / HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "disconnected-"}));
    ASSERT_EQ(reporter.errors.size(), 1u);
    // Two events were already logged when the error came, which puts "disconnected-" before the
    // report.
    EXPECT_EQ(reporter.statusCountAtError[0], 2u);
    // The system's wording in front of this part varies, so just the code and the operation are
    // compared. The size check above the substr keeps its start from wrapping below zero.
    const std::string tail = " (10054), on API 'send'";
    ASSERT_GE(reporter.errors[0].size(), tail.size());
    EXPECT_EQ(reporter.errors[0].substr(reporter.errors[0].size() - tail.size()), tail) << reporter.errors[0];
    EXPECT_FALSE(socket.isActive());
    EXPECT_FALSE(socket.isOpening());
}

// The reports exactly as the socket hands them on, Windows-1251 bytes.
class RawReporter : public report::ErrorReporter {
public:
    void reportError(const std::string& message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

struct LocaleCase {
    const char* name;
    const char* locale;
    std::string resetMessage; // the system's message for a reset, in Windows-1251
    friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
};

class SocketErrorLocaleTest : public ::testing::TestWithParam<LocaleCase> {
protected:
    // The errors of one connection to port on 127.0.0.1, reading whatever arrives.
    static std::vector<std::string> ErrorsOfOneConnection(std::uint16_t port) {
        RawReporter reporter;
        ClientSocket socket(reporter);
        // Reading is what brings a reset to light here, so the error names 'recv'. The bytes
        // themselves are dropped.
        QObject::connect(&socket, &ClientSocket::dataAvailable, [&] { socket.readAvailable(); });
        socket.setHost("127.0.0.1");
        socket.setPort(port);
        socket.open();
        testing::RunUntil([&] { return !reporter.errors.empty(); }, 5000);
        return reporter.errors;
    }
};

// The system's message comes in the locale's encoding and reaches the program's texts
// converted to Windows-1251, never as UTF-8 bytes taken for Windows-1251.
TEST_P(SocketErrorLocaleTest, ResetWhileReadingCarriesTheSystemMessageInTheCodePage) {
    // The pause between the data and the reset lets the client connect and read first, so the
    // failure falls into a later read and not into the connect.
    TestServer server({ConnectionScript{false, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    testsupport::LocaleScope locale(GetParam().locale);
    // A missing locale fails the test instead of skipping it, since the conversion would otherwise
    // go unchecked without anyone noticing.
    ASSERT_TRUE(locale.ok()) << GetParam().locale << " is missing (localedef -i ru_RU -f UTF-8 ru_RU.UTF-8)";
    // The whole list is compared, so a second report for the same reset would fail as well.
    EXPECT_EQ(ErrorsOfOneConnection(server.port()),
              std::vector<std::string>{"Windows socket error: " + GetParam().resetMessage + " (10054), on API 'recv'"});
}

// A failed connect is worded without the system's message, so the expected text is the same in
// both locales. 10061 is the number ECONNREFUSED maps to in the table at the top.
TEST_P(SocketErrorLocaleTest, RefusedConnectionHasOnlyTheCode) {
    const std::uint16_t refusing = testsupport::RefusingPort();
    testsupport::LocaleScope locale(GetParam().locale);
    ASSERT_TRUE(locale.ok()) << GetParam().locale << " is missing (localedef -i ru_RU -f UTF-8 ru_RU.UTF-8)";
    EXPECT_EQ(ErrorsOfOneConnection(refusing), std::vector<std::string>{"Asynchronous socket error 10061"});
}

// The Russian message takes two bytes a letter in the locale's UTF-8 and one in the expected text,
// so unconverted bytes can't match. The C locale's message is plain ASCII, which the conversion
// has to leave unchanged.
INSTANTIATE_TEST_SUITE_P(Locales, SocketErrorLocaleTest,
                         ::testing::Values(
                             // "Соединение разорвано другой стороной", as glibc words ECONNRESET in Russian.
                             LocaleCase{"RussianUtf8", "ru_RU.UTF-8",
                                        "\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5 \xF0\xE0\xE7\xEE\xF0\xE2\xE0\xED\xEE "
                                        "\xE4\xF0\xF3\xE3\xEE\xE9 \xF1\xF2\xEE\xF0\xEE\xED\xEE\xE9"},
                             LocaleCase{"C", "C", "Connection reset by peer"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varkon::fetch
