// SPDX-License-Identifier: MIT
#include "qt/fetch/client_socket.h"

#include "fetch_probe.h"
#include "locale_scope.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <type_traits>

#include <cerrno>
#include <netdb.h>

namespace varkon::fetch {
namespace {

using testing::RunUntil;
using namespace std::chrono_literals;
using testsupport::ConnectionScript;
using testsupport::Ending;
using testsupport::Piece;
using testsupport::TestServer;

// Runs ClientSocket against a scripted local server and checks the events it hands back. Actions
// go in through carryOut, each with an attempt number, and results come back later through an
// EventSink while the event loop runs. SocketProbe plays that sink: it answers a finished lookup
// with a Connect, closes when the peer does, and keeps one line per event for exact comparison.
// Actions of another attempt must have no effect, and a closed or destroyed socket must stay
// silent. The locale tests go through a whole fetch, to see the system's message reach the
// reported error in UTF-8.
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

// The mapping is not one to one: a broken pipe and a reset connection both give 10054.
INSTANTIATE_TEST_SUITE_P(Codes, WinsockErrorCodeTest,
                         ::testing::Values(CodeCase{"Refused", ECONNREFUSED, 10061},
                                           CodeCase{"TimedOut", ETIMEDOUT, 10060}, CodeCase{"Reset", ECONNRESET, 10054},
                                           CodeCase{"BrokenPipe", EPIPE, 10054},
                                           CodeCase{"Aborted", ECONNABORTED, 10053},
                                           CodeCase{"NetUnreachable", ENETUNREACH, 10051},
                                           CodeCase{"HostUnreachable", EHOSTUNREACH, 10065}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drives a ClientSocket as the fetch would and records every event it hands back, one line each.
class SocketProbe : public EventSink {
public:
    explicit SocketProbe(std::uint16_t port, const SocketSystem& system = RealSocketSystem())
        : socket(nullptr, system), m_port(port) {
        // The socket now holds the probe's address, so a probe has to stay where it was built.
        // This runs in the constructor's body, when all members already exist.
        socket.setEventSink(this);
    }

    // Connect and Close are carried out from inside the callback, so the socket has to bear being
    // called again while it delivers an event.
    void handle(const FetchEvent& event) override {
        std::visit(
            [this](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, event::LookupDone>) {
                    // Noted before Connect is sent, so the line shows the socket's state as the
                    // lookup left it.
                    note(e.attempt, "found " + e.address);
                    if (connectWhenFound) socket.carryOut(action::Connect{e.attempt, e.address, m_port});
                } else if constexpr (std::is_same_v<E, event::LookupFailed>) {
                    note(e.attempt, "lookup failed");
                    lookupMessage = e.message;
                } else if constexpr (std::is_same_v<E, event::Connected>) {
                    note(e.attempt, "connected " + e.peerAddress);
                } else if constexpr (std::is_same_v<E, event::ConnectFailed>) {
                    note(e.attempt, "connect failed " + std::to_string(e.code));
                } else if constexpr (std::is_same_v<E, event::Received>) {
                    // Adds no line of its own: how a stream is split into reads varies, so only
                    // the joined bytes can be compared.
                    received += e.bytes;
                } else if constexpr (std::is_same_v<E, event::PeerClosed>) {
                    // The note comes before the Close, so its minus sign shows that the socket was
                    // already inactive when the event arrived.
                    note(e.attempt, "closed by the server");
                    socket.carryOut(action::Close{e.attempt});
                } else if constexpr (std::is_same_v<E, event::CallFailed>) {
                    note(e.attempt,
                         "failed on " + std::string(OperationName(e.operation)) + " " + std::to_string(e.code));
                } else {
                    // Commands such as RefreshOrStop share the event type but must not come from a
                    // socket. The line makes any exact comparison of events fail.
                    note(0, "a command, not the socket's");
                }
            },
            event);
    }
    void note(Attempt attempt, const std::string& what) {
        events.push_back("#" + std::to_string(attempt) + " " + what + (socket.isActive() ? " +" : " -"));
    }
    bool lastIs(const std::string& event) const { return !events.empty() && events.back() == event; }

    ClientSocket socket;
    std::vector<std::string> events;
    std::string received;
    std::string lookupMessage;
    // When false, the probe leaves the attempt after its lookup, with no connection started.
    bool connectWhenFound = true;

private:
    std::uint16_t m_port;
};

TEST(ClientSocket, LookUpReturnsAtOnceAndEventsFollowInOrder) {
    TestServer server({ConnectionScript{false, {Piece{"hello", 50ms}}, Ending::Close}});
    SocketProbe probe(server.port());
    probe.socket.carryOut(action::LookUp{1, "127.0.0.1"});
    // No event loop has run yet, so an event here would mean that carryOut called the sink before
    // returning.
    EXPECT_TRUE(probe.events.empty());
    EXPECT_TRUE(probe.socket.isOpening());
    ASSERT_TRUE(RunUntil([&] { return probe.lastIs("#1 closed by the server -"); }));
    EXPECT_EQ(probe.events, (std::vector<std::string>{"#1 found 127.0.0.1 -", "#1 connected 127.0.0.1 +",
                                                      "#1 closed by the server -"}));
    EXPECT_EQ(probe.received, "hello");
    EXPECT_FALSE(probe.socket.isActive());
}

// The request goes out as the Send action gives it, and Close ends the connection without an event.
TEST(ClientSocket, SendsTheBytesAndClosesSilently) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    SocketProbe probe(server.port());
    probe.socket.carryOut(action::LookUp{7, "127.0.0.1"});
    ASSERT_TRUE(RunUntil([&] { return probe.socket.isActive(); }));
    // Attempt 7 is the open one, so these bytes for attempt 6 must be dropped. The server would
    // otherwise see them as a request of their own or ahead of the real one.
    probe.socket.carryOut(action::Send{6, "stale attempt\r\n\r\n"});
    probe.socket.carryOut(action::Send{7, "GET / HTTP/1.0\r\n\r\n"});
    ASSERT_TRUE(RunUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(server.requests()[0], "GET / HTTP/1.0\r\n\r\n");
    probe.socket.carryOut(action::Close{6});
    EXPECT_TRUE(probe.socket.isActive()) << "a Close of another attempt closed the connection";
    probe.socket.carryOut(action::Close{7});
    EXPECT_FALSE(probe.socket.isActive());
    // The count is taken after the Close and compared 100 ms later, which leaves time for an
    // unwanted closing event to show up.
    const std::size_t events = probe.events.size();
    testing::RunFor(100);
    EXPECT_EQ(probe.events.size(), events);
}

TEST(ClientSocket, ClosingWhileOpeningGivesUpWithoutAnyEvent) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    // A numeric address and a name that has to be resolved; giving up must be silent for both.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SocketProbe probe(server.port());
        probe.socket.carryOut(action::LookUp{1, host});
        probe.socket.carryOut(action::Close{1});
        // The event loop has to run here, or a late answer would have no chance to be delivered
        // and the check would prove nothing.
        testing::RunFor(200);
        EXPECT_TRUE(probe.events.empty()) << host;
        EXPECT_FALSE(probe.socket.isOpening());
    }
}

// A new lookup gives up the pending one: only the new attempt's answer comes.
TEST(ClientSocket, ANewLookupGivesUpThePendingOne) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    SocketProbe probe(server.port());
    // Holds attempt 2 at its finished lookup, so that a connection could only come from the
    // outdated Connect below.
    probe.connectWhenFound = false;
    probe.socket.carryOut(action::LookUp{1, "localhost"});
    probe.socket.carryOut(action::LookUp{2, "127.0.0.1"});
    // Names the attempt that the second lookup replaced. Were it obeyed, a connected line would
    // join the events.
    probe.socket.carryOut(action::Connect{1, "127.0.0.1", server.port()});
    ASSERT_TRUE(RunUntil([&] { return !probe.events.empty(); }));
    testing::RunFor(200);
    EXPECT_EQ(probe.events, std::vector<std::string>{"#2 found 127.0.0.1 -"});
    // The lookup is done but its Connect never came, and that still counts as opening.
    EXPECT_TRUE(probe.socket.isOpening());
}

TEST(ClientSocket, LookupPrefersAnIpv4Address) {
    TestServer server({ConnectionScript{true, {}, Ending::Hold}});
    SocketProbe probe(server.port());
    // The name may stand for an IPv6 address as well, yet the exact event list accepts only
    // 127.0.0.1.
    probe.socket.carryOut(action::LookUp{1, "localhost"});
    ASSERT_TRUE(RunUntil([&] { return probe.socket.isActive(); }));
    EXPECT_EQ(probe.events, (std::vector<std::string>{"#1 found 127.0.0.1 -", "#1 connected 127.0.0.1 +"}));
    probe.socket.carryOut(action::Close{1});
}

TEST(ClientSocket, FailedLookupSaysWhy) {
    auto lookups = std::make_shared<testing::LookupLog>();
    const SocketSystem system = testing::UnknownHostSystem(lookups);
    SocketProbe probe(80, system);
    probe.socket.carryOut(action::LookUp{3, "no-such-host.invalid"});
    ASSERT_TRUE(RunUntil([&] { return !probe.events.empty(); }, 5000));
    // One entry means that the host was looked up once and its name was passed on unchanged.
    EXPECT_EQ(lookups->hosts(), std::vector<std::string>{"no-such-host.invalid"});
    EXPECT_EQ(probe.events, std::vector<std::string>{"#3 lookup failed -"});
    EXPECT_FALSE(probe.lookupMessage.empty());
    EXPECT_FALSE(probe.socket.isOpening());
}

TEST(ClientSocket, RefusedConnectionHasTheWindowsSocketsCode) {
    SocketProbe probe(testsupport::RefusingPort());
    probe.socket.carryOut(action::LookUp{1, "127.0.0.1"});
    // Waits for both lines, because the numeric address is found before the connection is refused.
    ASSERT_TRUE(RunUntil([&] { return probe.events.size() == 2; }));
    EXPECT_EQ(probe.events, (std::vector<std::string>{"#1 found 127.0.0.1 -", "#1 connect failed 10061 -"}));
    EXPECT_FALSE(probe.socket.isOpening());
}

// The program ends while a lookup hangs: destroying the socket neither waits for the lookup nor hears from it.
TEST(ClientSocket, GoesAwayWhileALookupHangs) {
    SocketSystem system = RealSocketSystem();
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The future is captured by value, so the resolver can go on waiting on it after the socket
    // that started it is gone. It blocks until the test sets the promise, then answers with a
    // failure.
    system.resolve = [released](const std::string&) {
        released.wait();
        return ResolvedHost{EAI_NONAME, {}};
    };
    // Serves only as the sink and is declared outside the block, so it outlives the socket under
    // test. Its own socket gets no action, so port 80 is never contacted.
    SocketProbe probe(80);
    {
        ClientSocket socket(nullptr, system);
        socket.setEventSink(&probe);
        socket.carryOut(action::LookUp{1, "hanging.test"});
        // Gives the lookup time to start, so the socket is destroyed with the resolver at work.
        testing::RunFor(50);
        EXPECT_TRUE(socket.isOpening());
    }
    // Lets the resolver finish after the socket's destruction. Its answer now has no receiver, and
    // the 100 ms that follow would bring out any event sent regardless.
    release->set_value();
    testing::RunFor(100);
    EXPECT_TRUE(probe.events.empty());
}

struct LocaleCase {
    const char* name;
    const char* locale;
    std::string resetMessage; // the system's message for a reset, in UTF-8
    friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
};

class SocketErrorLocaleTest : public ::testing::TestWithParam<LocaleCase> {
protected:
    // The errors of one fetch from port on 127.0.0.1.
    static std::vector<std::string> ErrorsOfOneFetch(std::uint16_t port) {
        testing::FetchProbe probe(Endpoint{"127.0.0.1", port});
        probe.fetch.refreshOrStop();
        // The result is not checked: after 5 seconds without an error the list returned is empty,
        // which the callers' comparisons reject.
        testing::RunUntil([&] { return !probe.reporter.errors.empty(); }, 5000);
        return probe.reporter.errors;
    }
};

// The system's message comes in the locale's encoding and reaches the program's texts in
// UTF-8, whatever its script.
TEST_P(SocketErrorLocaleTest, ResetWhileReadingCarriesTheSystemMessageInUtf8) {
    // Some bytes go out before the reset, so the connection is up and it is the read that fails,
    // as the 'recv' in the expected text says.
    TestServer server({ConnectionScript{false, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    // Has to be in force before the fetch starts, since the system words its message in the
    // current locale. A missing locale fails the test and does not skip it.
    testsupport::LocaleScope locale(GetParam().locale);
    ASSERT_TRUE(locale.ok()) << GetParam().locale << " is missing (scripts/install-deps.sh generates it)";
    EXPECT_EQ(ErrorsOfOneFetch(server.port()),
              std::vector<std::string>{"Windows socket error: " + GetParam().resetMessage + " (10054), on API 'recv'"});
}

TEST_P(SocketErrorLocaleTest, RefusedConnectionHasOnlyTheCode) {
    const std::uint16_t refusing = testsupport::RefusingPort();
    testsupport::LocaleScope locale(GetParam().locale);
    ASSERT_TRUE(locale.ok()) << GetParam().locale << " is missing (scripts/install-deps.sh generates it)";
    // The same literal serves every locale, because a failed connection is reported by its code
    // without the system's message.
    EXPECT_EQ(ErrorsOfOneFetch(refusing), std::vector<std::string>{"Asynchronous socket error 10061"});
}

// Each message is set into the full error text, so the C case expects "Windows socket error:
// Connection reset by peer (10054), on API 'recv'".
INSTANTIATE_TEST_SUITE_P(Locales, SocketErrorLocaleTest,
                         ::testing::Values(
                             // ECONNRESET as glibc words it in Russian and in Greek.
                             LocaleCase{"RussianUtf8", "ru_RU.UTF-8", "Соединение разорвано другой стороной"},
                             LocaleCase{"GreekUtf8", "el_GR.UTF-8", "Η σύνδεση έκλεισε από το ταίρι"},
                             LocaleCase{"C", "C", "Connection reset by peer"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varkon::fetch
