// SPDX-License-Identifier: MIT
// The fetch over the Qt adapter on real sockets to a server on 127.0.0.1: what the adapter adds to the
// machine's rules (the system's calls, the event loop's order of events, the timer, nested event loops).
#include "fetch_probe.h"
#include "test_server.h"

#include "loopback_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace varkon::fetch {
namespace {

using namespace std::chrono_literals;
using testing::FetchProbe;
using testing::RunFor;
using testing::RunUntil;
using testsupport::ConnectionScript;
using testsupport::Ending;
using testsupport::LoopbackRequest;
using testsupport::Piece;
using testsupport::ServerOptions;
using testsupport::TestServer;

// Reads a whole test file as raw bytes: binary mode keeps line ends as they are, and a file that
// cannot be opened gives an empty string.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(VARKON_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Endpoint Local(const TestServer& server) {
    return Endpoint{"127.0.0.1", server.port()};
}

// The host stands in the text just as the endpoint names it, so a fetch from "localhost" expects
// "localhost" here and not the address found for it.
std::string Connecting(const std::string& host = "127.0.0.1") {
    return "Соединение в " + host + " ...";
}

std::string Connected() {
    return "Соединение с 127.0.0.1 (127.0.0.1) установлено";
}

// The number is the running total of the fetch, not the size of the last piece read; it counts
// bytes, so "partial " with its trailing space is 8.
std::string Receiving(std::size_t bytes) {
    return "Прием данных с 127.0.0.1 (127.0.0.1) -> " + std::to_string(bytes) + " байт";
}

// Shown when the server closes, and also after a failed read or lookup, so this text alone does
// not tell success from failure.
const std::string kDone = "Все";
const std::string kStopped = "Остановлено";

// The request text is compared before the start as well as on the server's side, so it must be
// complete before any connection exists.
TEST(QtFetch, SendsExactlyTheRequestBytesOnce) {
    TestServer server({ConnectionScript{true, {}, Ending::Close}});
    FetchProbe probe(Local(server));
    EXPECT_EQ(probe.fetch.requestText(), LoopbackRequest(server.port()));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    // An ASSERT, because the next line indexes the list: with no request recorded the test must
    // end here. More than one entry would mean a second connection.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], LoopbackRequest(server.port()));
}

// The expected bytes are spelled out as escapes, so the check does not depend on how the compiler
// encodes Cyrillic literals. For example D0 A1 is U+0421, the first letter of the connecting text.
TEST(QtFetch, StatusTextsAreUtf8Bytes) {
    TestServer server({ConnectionScript{true, {Piece{"ab"}}, Ending::Close}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    ASSERT_EQ(probe.statuses.size(), 4u);
    // A hex escape takes in every hex digit that follows it; the space after \xB2 is what keeps
    // the address's digits out of the escape.
    EXPECT_EQ(probe.statuses[0], "\xD0\xA1\xD0\xBE\xD0\xB5\xD0\xB4\xD0\xB8\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
                                 "\xD0\xB2 127.0.0.1 ...");
    EXPECT_EQ(probe.statuses[3], "\xD0\x92\xD1\x81\xD0\xB5");
}

// An IPv6 literal: the Host header keeps its brackets, the status texts show the bare address.
TEST(QtFetch, FetchesFromAnIpv6Literal) {
    ServerOptions options;
    options.ipv6 = true;
    TestServer server({ConnectionScript{true, {Piece{"ab"}}, Ending::Close}}, options);
    // The endpoint takes the address without brackets; the ones checked in the Host header below
    // are added when the request is made.
    FetchProbe probe(Endpoint{"::1", server.port()});
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{"Соединение в ::1 ...", "Соединение с ::1 (::1) установлено",
                                                        "Прием данных с ::1 (::1) -> 2 байт", kDone}));
    ASSERT_EQ(server.requests().size(), 1u);
    // The search includes the line ends on both sides, so the header must be a whole line with the
    // port and nothing after it.
    EXPECT_NE(server.requests()[0].find("\r\nHost: [::1]:" + std::to_string(server.port()) + "\r\n"), std::string::npos)
        << server.requests()[0];
    ASSERT_EQ(probe.pages.size(), 1u);
    EXPECT_EQ(probe.pages[0], "ab");
}

// The first connection is held open after 8 bytes, so that the stop falls in the middle of a
// transfer; the second one brings a full page and shows when the kept part is dropped.
TEST(QtFetch, StopDuringTransferKeepsThePartUntilTheNextConnection) {
    const std::string page = Fixture("fetch_page.raw");
    TestServer server({ConnectionScript{true, {Piece{"partial "}}, Ending::Hold},
                       ConnectionScript{true, {Piece{page, 100ms}}, Ending::Close}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(Receiving(8)); }));
    // The same command that started the fetch stops it once it is connected. The checks that
    // follow run without the event loop, so the status text and the flags must change inside this
    // call.
    probe.fetch.refreshOrStop();
    EXPECT_TRUE(probe.lastStatusIs(kStopped));
    EXPECT_TRUE(probe.fetch.stoppedByUser());
    EXPECT_FALSE(probe.fetch.isConnected());
    // Leaves time for a late socket event of the stopped connection, which would show as a page or
    // as more bytes.
    RunFor(100);
    EXPECT_TRUE(probe.pages.empty());
    // A stop hands nothing over but does not clear the buffer: both the bytes and the machine's
    // own count stay at 8.
    EXPECT_EQ(probe.fetch.received(), "partial ");
    EXPECT_EQ(probe.fetch.receivedBytes(), 8u);
    EXPECT_EQ(probe.starts, 1);

    std::vector<std::string> bufferAtStatus;
    // Set after the first fetch has stopped, so entry 0 belongs to the second fetch's connecting
    // text, entry 1 to its connected text and entry 2 to its first count of received bytes.
    probe.onStatus = [&](const std::string&) { bufferAtStatus.push_back(probe.fetch.received()); };
    probe.fetch.refreshOrStop();
    EXPECT_FALSE(probe.fetch.stoppedByUser());
    // Checked before the loop runs: the start is announced inside the command itself, while the
    // connecting text comes later.
    EXPECT_EQ(probe.starts, 2);
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    // A lower bound, because the page may arrive in several reads and each may show a count of its
    // own.
    ASSERT_GE(bufferAtStatus.size(), 3u);
    EXPECT_EQ(bufferAtStatus[0], "partial ");
    EXPECT_EQ(bufferAtStatus[1], "partial ");
    // Whatever the first read brought must be the beginning of the new page; had "partial " been
    // kept, the two would differ from the first byte.
    EXPECT_EQ(bufferAtStatus[2], page.substr(0, bufferAtStatus[2].size()));
    ASSERT_EQ(probe.pages.size(), 1u);
    EXPECT_EQ(probe.pages[0], page);
}

// With no bytes received there is no count text at all, not one that says 0, and the done text
// follows the connected text directly.
TEST(QtFetch, CloseWithoutDataShowsDoneAndHandsNothingOver) {
    TestServer server({ConnectionScript{true, {}, Ending::Close}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting(), Connected(), kDone}));
    // A page or an error that came after the done text would appear in this time.
    RunFor(50);
    EXPECT_TRUE(probe.pages.empty());
    EXPECT_TRUE(probe.reporter.errors.empty());
}

TEST(QtFetch, TwoFetchesInARowCarryNothingOver) {
    TestServer server({ConnectionScript{true, {Piece{"first page"}}, Ending::Close},
                       ConnectionScript{true, {Piece{"second"}}, Ending::Close}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    // Waits for the page and not for the done text: right after the second refresh the last status
    // is still the first fetch's "Все", so a wait for that text would end at once.
    ASSERT_TRUE(RunUntil([&] { return probe.pages.size() == 1; }));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.pages.size() == 2; }));
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"first page", "second"}));
    EXPECT_EQ(probe.starts, 2);
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{LoopbackRequest(server.port()), LoopbackRequest(server.port())}));
    // The counts show that the second fetch starts from zero: "first page" is 10 bytes and
    // "second" is 6, while a count carried over would say 16.
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting(), Connected(), Receiving(10), kDone, Connecting(),
                                                        Connected(), Receiving(6), kDone}));
}

// A connection that never came about is not closed either, so no done text follows; 10061 is the
// Windows Sockets code for a refused connection.
TEST(QtFetch, RefusedConnectionKeepsTheConnectingTextAndDoesNotDisconnect) {
    FetchProbe probe(Endpoint{"127.0.0.1", testsupport::RefusingPort()});
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }));
    EXPECT_EQ(probe.reporter.errors, (std::vector<std::string>{"Asynchronous socket error 10061"}));
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting()}));
    EXPECT_FALSE(probe.fetch.isConnected());
    EXPECT_FALSE(probe.fetch.isConnecting());

    // Shows that the failure left the fetch idle: the command counts as a new start and not as a
    // stop, and it fails in the same way again.
    probe.fetch.refreshOrStop();
    EXPECT_EQ(probe.starts, 2);
    ASSERT_TRUE(RunUntil([&] { return probe.reporter.errors.size() == 2; }));
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting(), Connecting()}));
}

TEST(QtFetch, ResetWhileReadingDisconnectsProcessesThePartThenReports) {
    // The empty piece with its 150ms keeps the reset apart from the data, so that the 14 bytes are
    // read and shown before the connection breaks.
    TestServer server({ConnectionScript{true, {Piece{"part of a page"}, Piece{"", 150ms}}, Ending::Reset}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }));
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting(), Connected(), Receiving(14), kDone}));
    ASSERT_EQ(probe.reporter.errors.size(), 1u);
    // The message joins the system's own text for ECONNRESET with the Windows code 10054, so the
    // expected text is built with strerror and not written out.
    EXPECT_EQ(probe.reporter.errors[0],
              "Windows socket error: " + std::string(std::strerror(ECONNRESET)) + " (10054), on API 'recv'");
    // All four texts, the done text included, were shown before the error was reported; a count of
    // 3 would mean that the error came before the disconnection.
    EXPECT_EQ(probe.reporter.statusCountAtError[0], 4u);
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"part of a page"}));
    EXPECT_FALSE(probe.fetch.isConnected());

    probe.fetch.refreshOrStop();
    EXPECT_EQ(probe.starts, 2);
    // The server's script has a single connection, so just the first text of the second fetch is
    // checked, not how that fetch ends.
    ASSERT_TRUE(RunUntil([&] { return probe.statuses.size() >= 5; }));
    EXPECT_EQ(probe.statuses[4], Connecting());
}

// The error box runs a nested event loop; the next fetch started from inside it runs
// to its end before the box closes, and the failed connection's events never return.
TEST(QtFetch, AFetchRunsWhileTheErrorBoxIsOpen) {
    TestServer server({ConnectionScript{true, {Piece{"part"}, Piece{"", 100ms}}, Ending::Reset},
                       ConnectionScript{true, {Piece{"whole page", 50ms}}, Ending::Close}});
    FetchProbe probe(Local(server));
    bool secondDoneInsideBox = false;
    probe.reporter.onError = [&] {
        probe.reporter.onError = nullptr;
        probe.fetch.refreshOrStop();
        // This loop runs inside reportError, itself called from an event of the failed fetch. The
        // part read before the reset is already page 1, so the second page must be the new
        // fetch's.
        secondDoneInsideBox = RunUntil([&] { return probe.pages.size() == 2; });
    };
    probe.fetch.refreshOrStop();
    // The error is recorded before the handler runs, yet this wait looks at its condition again
    // only after the nested loop has returned, so secondDoneInsideBox is already set on the next
    // line.
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }));
    EXPECT_TRUE(secondDoneInsideBox);
    RunFor(100);
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"part", "whole page"}));
    // Two complete sequences, one after the other: a late event of the reset connection would put
    // a text of its own between them or after them.
    EXPECT_EQ(probe.statuses, (std::vector<std::string>{Connecting(), Connected(), Receiving(4), kDone, Connecting(),
                                                        Connected(), Receiving(10), kDone}));
    EXPECT_EQ(probe.reporter.errors.size(), 1u);
}

TEST(QtFetch, FailedLookupShowsDoneThenTheErrorBox) {
    // The log is shared with the lookup function, which writes to it on another thread; hosts()
    // takes the lock and returns a copy.
    auto lookups = std::make_shared<testing::LookupLog>();
    const SocketSystem system = testing::UnknownHostSystem(lookups);
    FetchProbe probe(Endpoint{"no-such-host.invalid", 80}, system);
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }, 5000));
    // Exactly one entry: the name is asked for once, unchanged, and a failure is not tried again.
    EXPECT_EQ(lookups->hosts(), std::vector<std::string>{"no-such-host.invalid"});
    ASSERT_EQ(probe.reporter.errors.size(), 1u);
    const std::string& error = probe.reporter.errors[0];
    // rfind with position 0 looks at the start of the string alone, so this is a test for the
    // prefix. The system's message and the code between prefix and tail are left open here.
    EXPECT_EQ(error.rfind("Windows socket error: ", 0), 0u) << error;
    const std::string tail = "), on API 'ASync Lookup'";
    // Guards the subtraction below, which would wrap around to a huge position if the text were
    // shorter than the tail.
    ASSERT_GE(error.size(), tail.size());
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    RunFor(50);
    // The connecting text is shown only once an address is known, so a failed lookup has the done
    // text as its single status.
    EXPECT_EQ(probe.statuses, std::vector<std::string>{kDone});
    EXPECT_TRUE(probe.pages.empty());
    EXPECT_FALSE(probe.fetch.isConnecting());
}

struct RefreshCase {
    const char* name;
    const char* host;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.name;
}

class RefreshDuringLookupTest : public ::testing::TestWithParam<RefreshCase> {};

// Pressing refresh twice more while the host is looked up leaves exactly one attempt.
TEST_P(RefreshDuringLookupTest, OnlyTheLastAttemptCounts) {
    TestServer server({ConnectionScript{true, {Piece{"page"}}, Ending::Close}});
    FetchProbe probe(Endpoint{GetParam().host, server.port()});
    // The loop does not run between the three calls, so no lookup answer can come in. During a
    // lookup the command starts afresh and does not stop, hence three starts.
    probe.fetch.refreshOrStop();
    probe.fetch.refreshOrStop();
    probe.fetch.refreshOrStop();
    EXPECT_EQ(probe.starts, 3);
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    // Time for the answers to the two lookups given up; if one were still accepted, it would bring
    // a second connection or more texts.
    RunFor(200);
    const std::string host = GetParam().host;
    // Three starts but one connecting text, because that text waits for the lookup's answer and
    // the first two answers are dropped.
    EXPECT_EQ(probe.statuses,
              (std::vector<std::string>{Connecting(host), "Соединение с " + host + " (127.0.0.1) установлено",
                                        "Прием данных с " + host + " (127.0.0.1) -> 4 байт", kDone}));
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"page"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

// A literal address is included because it goes through the same delayed step as a name: it too
// must give one connecting text for three starts.
INSTANTIATE_TEST_SUITE_P(Hosts, RefreshDuringLookupTest,
                         ::testing::Values(RefreshCase{"Name", "localhost"}, RefreshCase{"Address", "127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Refresh pressed inside the connecting text's handler, just before the TCP connection
// would be attempted: the attempt is given up and the new one alone connects.
TEST(QtFetch, RefreshAtTheStartOfAConnectLeavesOneConnection) {
    TestServer server({ConnectionScript{true, {Piece{"page"}}, Ending::Close}});
    FetchProbe probe(Local(server));
    int refreshes = 0;
    probe.onStatus = [&](const std::string& status) {
        // The limit of two ends the recursion, since each refresh brings another connecting text;
        // with the first start that makes the three starts and three connecting texts expected
        // below.
        if (status == Connecting() && refreshes < 2) {
            ++refreshes;
            // Calls back into the machine while it is still carrying out its own status action, so
            // on return it must notice that the attempt it was making has been replaced.
            probe.fetch.refreshOrStop();
        }
    };
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }));
    RunFor(200);
    EXPECT_EQ(probe.starts, 3);
    EXPECT_EQ(probe.statuses,
              (std::vector<std::string>{Connecting(), Connecting(), Connecting(), Connected(), Receiving(4), kDone}));
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"page"}));
    const auto requests = server.requests();
    // Counts the entries equal to the full request, so a recorded connection with any other
    // content does not add to the number.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), LoopbackRequest(server.port())), 1);
}

// The server keeps its listen queue full, so connection attempts stay pending; refresh
// pressed twice meanwhile gives the pending attempts up.
TEST(QtFetch, RefreshWhileConnectingLeavesOneConnection) {
    ServerOptions options;
    options.holdBacklog = 300ms;
    TestServer server({ConnectionScript{true, {Piece{"page"}}, Ending::Close}}, options);
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(Connecting()); }));
    // Short against the 300ms for which the queue stays full, so the attempt is still pending when
    // refresh is pressed; the ASSERT after it makes sure that this is the case under test.
    RunFor(50);
    ASSERT_TRUE(probe.fetch.isConnecting());
    probe.fetch.refreshOrStop();
    RunFor(50);
    ASSERT_TRUE(probe.fetch.isConnecting());
    probe.fetch.refreshOrStop();
    // Longer than the usual wait, because the system may repeat an unanswered connection attempt
    // only after a second or more.
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(kDone); }, 5000));
    RunFor(200);
    // Here each attempt had got past its lookup, so each shows its connecting text. A refresh
    // while connecting starts afresh, so the stopped text does not appear.
    EXPECT_EQ(probe.statuses,
              (std::vector<std::string>{Connecting(), Connecting(), Connecting(), Connected(), Receiving(4), kDone}));
    EXPECT_EQ(probe.pages, (std::vector<std::string>{"page"}));
    const auto requests = server.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), LoopbackRequest(server.port())), 1);
}

// A server that never stops sending: the fetch stops itself at 256 MiB as a user stop
// does, hands nothing over, keeps nothing of the answer, and says why in the error box.
TEST(QtFetch, AnswerLargerThan256MiBIsStopped) {
    // 256 MiB through a real socket takes a few seconds alone and much longer on a busy
    // machine under the sanitizers; the bounds only keep a broken fetch from hanging the run.
    ServerOptions options;
    // As long as the wait below, 150 s, so that the server does not give up before the test does.
    options.timeLimit = 150s;
    ConnectionScript endless{true, {}, Ending::Stream, 1 << 20};
    TestServer server({endless}, options);
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return !probe.reporter.errors.empty(); }, 150000));
    EXPECT_EQ(probe.reporter.errors,
              (std::vector<std::string>{"Ответ сервера больше 256 МиБ, прием данных остановлен"}));
    EXPECT_TRUE(probe.lastStatusIs(kStopped));
    // The stopped text was already shown when the error came, and nothing was shown after it.
    EXPECT_EQ(probe.reporter.statusCountAtError[0], probe.statuses.size());
    EXPECT_TRUE(probe.pages.empty());
    EXPECT_TRUE(probe.fetch.stoppedByUser());
    EXPECT_FALSE(probe.fetch.isConnected());
    // The last count shown is near the bound; nothing of the answer is kept after the stop.
    const std::string& lastCount = probe.statuses[probe.statuses.size() - 2];
    // Cuts "0 байт" off the end of the text for 0 bytes, leaving everything up to the number. Both
    // sizes are in bytes: the cut part is 10, as each Cyrillic letter takes two.
    const std::string prefix = Receiving(0).substr(0, Receiving(0).size() - std::string("0 байт").size());
    ASSERT_TRUE(lastCount.starts_with(prefix)) << lastCount;
    // stoull reads the digits and stops at the space before the unit.
    const std::uint64_t shown = std::stoull(lastCount.substr(prefix.size()));
    EXPECT_LE(shown, FetchMachine::kMaxPageBytes);
    // With a bound of 268435456 bytes the last count must lie above 251658240, that is within 16
    // MiB of it, and a count beyond the bound must not be shown.
    EXPECT_GT(shown, FetchMachine::kMaxPageBytes - (16u << 20));
    // Unlike a stop by the user, which keeps the part received, this one clears it, although
    // stoppedByUser is true in both cases.
    EXPECT_EQ(probe.fetch.receivedBytes(), 0u);
}

struct EndCase {
    const char* name;
    std::vector<ConnectionScript> scripts; // none: a refusing port
    std::string lastStatus;                // the last status text before the end
    std::size_t pages;                     // pages handed over before the end
    std::size_t errorsAfter;               // errors reported, all after the end
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class FetchEndTest : public ::testing::TestWithParam<EndCase> {};

// fetchEnded comes once per start, after the page is handed over and before a failure's report.
TEST_P(FetchEndTest, EndsOnceWhateverWayTheFetchEnds) {
    const EndCase& c = GetParam();
    // Empty for the refused case. Declared before the probe, so it is destroyed after it and the
    // server outlives the fetch.
    std::unique_ptr<TestServer> server;
    Endpoint endpoint{"127.0.0.1", testsupport::RefusingPort()};
    if (!c.scripts.empty()) {
        server = std::make_unique<TestServer>(c.scripts);
        endpoint = Local(*server);
    }
    FetchProbe probe(endpoint);
    probe.fetch.refreshOrStop();
    // Waits for both, because a failure is reported after the end; where no error is expected, the
    // second condition holds from the start.
    ASSERT_TRUE(RunUntil([&] { return !probe.ends.empty() && probe.reporter.errors.size() == c.errorsAfter; }));
    RunFor(100);
    ASSERT_EQ(probe.ends.size(), 1u);
    // The end recorded how many texts there were at that moment; equal numbers after the extra 100
    // ms mean that none followed.
    EXPECT_EQ(probe.ends[0].statuses, probe.statuses.size()) << "no status text after the end";
    ASSERT_FALSE(probe.statuses.empty());
    EXPECT_EQ(probe.statuses.back(), c.lastStatus);
    EXPECT_EQ(probe.ends[0].pages, c.pages);
    EXPECT_EQ(probe.pages.size(), c.pages);
    // Zero also in the failing cases: their error is not yet reported when the end is announced.
    EXPECT_EQ(probe.ends[0].errors, 0u);
    EXPECT_EQ(probe.reporter.errors.size(), c.errorsAfter);
    EXPECT_FALSE(probe.ends[0].connected);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FetchEndTest,
    ::testing::Values(EndCase{"PageHandedOver", {ConnectionScript{true, {Piece{"abc"}}, Ending::Close}}, "Все", 1, 0},
                      EndCase{"ServerSentNothing", {ConnectionScript{true, {}, Ending::Close}}, "Все", 0, 0},
                      EndCase{"Refused", {}, "Соединение в 127.0.0.1 ...", 0, 1},
                      EndCase{"ResetWhileReading",
                              {ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}},
                              "Все",
                              1,
                              1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtFetch, StopEndsTheFetchOnce) {
    TestServer server({ConnectionScript{true, {Piece{"partial "}}, Ending::Hold}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(Receiving(8)); }));
    // Receiving data alone must not announce an end; it has to come from the stop below, inside
    // that call and after the stopped text.
    EXPECT_TRUE(probe.ends.empty());
    probe.fetch.refreshOrStop();
    ASSERT_EQ(probe.ends.size(), 1u);
    EXPECT_EQ(probe.ends[0].statuses, probe.statuses.size());
    EXPECT_TRUE(probe.lastStatusIs(kStopped));
    RunFor(100);
    EXPECT_EQ(probe.ends.size(), 1u);
}

// Given up for the program's end, the fetch closes its connection and says nothing more, even to a refresh.
TEST(QtFetch, AbandonClosesSilently) {
    TestServer server({ConnectionScript{true, {Piece{"partial "}, Piece{"more", 150ms}}, Ending::Close}});
    FetchProbe probe(Local(server));
    probe.fetch.refreshOrStop();
    ASSERT_TRUE(RunUntil([&] { return probe.lastStatusIs(Receiving(8)); }));
    const std::size_t statuses = probe.statuses.size();
    probe.fetch.abandon();
    EXPECT_FALSE(probe.fetch.isConnected());
    probe.fetch.refreshOrStop();
    EXPECT_FALSE(probe.fetch.isConnecting());
    // Outlasts the 150ms set for the second piece, so "more" and the server's close would show
    // here if the connection were still being read.
    RunFor(300);
    EXPECT_EQ(probe.statuses.size(), statuses);
    EXPECT_TRUE(probe.ends.empty());
    EXPECT_TRUE(probe.pages.empty());
    EXPECT_TRUE(probe.reporter.errors.empty());
    // The refresh after the end of the program was ignored and did not count as a start.
    EXPECT_EQ(probe.starts, 1);
}

TEST(QtFetch, AbandonDuringLookupGivesUpTheAttempt) {
    // The port refuses, so an attempt that went on after the abandon would show itself by a
    // connecting text and an error.
    FetchProbe probe(Endpoint{"127.0.0.1", testsupport::RefusingPort()});
    probe.fetch.refreshOrStop();
    probe.fetch.abandon();
    RunFor(200);
    EXPECT_TRUE(probe.statuses.empty());
    EXPECT_TRUE(probe.ends.empty());
    EXPECT_TRUE(probe.reporter.errors.empty());
}

} // namespace
} // namespace varkon::fetch
