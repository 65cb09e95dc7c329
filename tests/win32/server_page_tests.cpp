// SPDX-License-Identifier: MIT
// The command's status page on Windows: fetches over real TCP on 127.0.0.1 from a server on a
// thread of the test, time-outs kept by the message loop, and Ctrl+C ending a fetch or a wait.
#include "cli/server_page.h"
#include "loopback_listener.h"

#include "loopback_request.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using varkon::cli::ServerPage;
using varkon::fetch::FetchResult;
using varkon::testsupport::LoopbackRequest;

// What the test's server does with each connection, after reading the request.
struct Answer {
    std::vector<std::string> pieces; // sent 30 ms apart
    bool hold = false;               // then waits until the client goes, instead of closing
};

// A server on 127.0.0.1 with a port of the system's choice, answering its connections in turn on a thread of its own.
class TestServer {
public:
    explicit TestServer(std::vector<Answer> answers) : m_answers(std::move(answers)) {
        port = m_listener.port();
        m_thread = std::thread([this] { serve(); });
    }
    ~TestServer() {
        m_listener.close();
        m_thread.join();
    }

    std::uint16_t port = 0;
    std::vector<std::string> requests;

private:
    void serve() {
        for (const Answer& answer : m_answers) {
            const SOCKET peer = accept(m_listener.socket(), nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            requests.push_back(ReadRequest(peer));
            for (const std::string& piece : answer.pieces) {
                send(peer, piece.data(), static_cast<int>(piece.size()), 0);
                std::this_thread::sleep_for(30ms);
            }
            if (answer.hold) {
                char buffer[512];
                while (recv(peer, buffer, sizeof buffer, 0) > 0) {
                }
            }
            closesocket(peer);
        }
    }

    std::vector<Answer> m_answers;
    LoopbackListener m_listener;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nobody listens.
std::uint16_t RefusingPort() {
    const LoopbackListener gone;
    return gone.port();
}

// A ServerPage for 127.0.0.1 on port.
struct Command {
    Command(std::uint16_t port, std::chrono::seconds timeout) : page({"127.0.0.1", port}, argc, argv, timeout) {}
    int argc = 1;
    char name[16] = "varkon-players";
    char* argv[2] = {name, nullptr};
    ServerPage page;
};

struct FetchCase {
    const char* name;
    std::vector<Answer> answers; // none: a port nobody listens on
    std::chrono::seconds timeout;
    std::string bytes; // the page expected; "" when the fetch fails
    std::string error; // "PORT" stands for the server's port
    friend void PrintTo(const FetchCase& c, std::ostream* out) { *out << c.name; }
};

class ServerPageFetchTest : public testing::TestWithParam<FetchCase> {};

TEST_P(ServerPageFetchTest, GivesThePageOrSaysWhyNot) {
    const FetchCase& c = GetParam();
    TestServer server(c.answers);
    const std::uint16_t port = c.answers.empty() ? RefusingPort() : server.port;
    Command command(port, c.timeout);
    const auto start = Clock::now();
    const FetchResult page = command.page.fetch(false);
    const auto took = Clock::now() - start;
    std::string error = c.error;
    if (const auto at = error.find("PORT"); at != std::string::npos) error.replace(at, 4, std::to_string(port));
    EXPECT_EQ(page.error, error);
    EXPECT_EQ(page.table.has_value(), !c.bytes.empty());
    if (page.table) {
        EXPECT_EQ(page.bytes, c.bytes.size());
    }
    if (!c.answers.empty()) {
        EXPECT_EQ(server.requests, std::vector<std::string>{LoopbackRequest(port)});
    }
    // Not a measurement: a stage is never given up before the time asked.
    if (c.timeout.count() > 0 && !c.answers.empty() && c.answers[0].hold) {
        EXPECT_GE(took, c.timeout);
    }
    EXPECT_FALSE(command.page.stopped());
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, ServerPageFetchTest,
    testing::Values(
        FetchCase{"PageInPieces",
                  {Answer{{"HTTP/1.0 200 OK\r\n\r\n", "<table><tr ><td>Bob", "</td></tr></table>"}}},
                  0s,
                  "HTTP/1.0 200 OK\r\n\r\n<table><tr ><td>Bob</td></tr></table>",
                  ""},
        FetchCase{"PiecesWithinTheTimeout", {Answer{{"<tr >", "<td>Ann"}}}, 1s, "<tr ><td>Ann", ""},
        FetchCase{"NothingSent",
                  {Answer{}},
                  0s,
                  "",
                  "the status server 127.0.0.1 port PORT closed the connection without sending anything"},
        FetchCase{"NoDataWithinTheTimeout", {Answer{{}, true}}, 1s, "", "no data from 127.0.0.1 port PORT in 1 s"},
        FetchCase{"NextBytesNotWithinTheTimeout",
                  {Answer{{"HTTP/1.0 200 OK\r\n"}, true}},
                  1s,
                  "",
                  "no data from 127.0.0.1 port PORT in 1 s"},
        FetchCase{"Refused", {}, 0s, "", "Asynchronous socket error 10061"}),
    [](const auto& info) { return std::string(info.param.name); });

// A watch fetches again and again through one page object; each fetch gets its own answer.
TEST(ServerPageTest, FetchesAgainWithTheSameObject) {
    TestServer server({Answer{{"first"}}, Answer{}, Answer{{"third"}}});
    Command command(server.port, 1s);
    const FetchResult first = command.page.fetch(false);
    const FetchResult second = command.page.fetch(false);
    const FetchResult third = command.page.fetch(false);
    ASSERT_TRUE(first.table);
    EXPECT_EQ(first.bytes, 5U);
    EXPECT_FALSE(second.table);
    EXPECT_NE(second.error.find("without sending anything"), std::string::npos) << second.error;
    ASSERT_TRUE(third.table) << third.error;
    EXPECT_EQ(third.bytes, 5U);
    EXPECT_EQ(server.requests.size(), 3U);
}

TEST(ServerPageTest, WaitsUntilTheMoment) {
    TestServer server({});
    Command command(server.port, 0s);
    command.page.catchStopSignals();
    const auto moment = Clock::now() + 300ms;
    EXPECT_TRUE(command.page.waitUntil(moment));
    EXPECT_GE(Clock::now(), moment);
    EXPECT_TRUE(command.page.waitUntil(Clock::now() - 1s));
}

// The status of a stop scenario's process when everything held; not 0, which is how the system ends a program on Ctrl+C.
constexpr int kAllHeld = 7;

// What a stop scenario found wrong, one line each, on standard error; the process ends with kAllHeld when nothing was.
class Findings {
public:
    void check(bool holds, const std::string& what) {
        if (holds) return;
        std::fprintf(stderr, "%s\n", what.c_str());
        m_wrong = true;
    }
    [[noreturn]] void end() const {
        std::fflush(stderr);
        std::exit(m_wrong ? 1 : kAllHeld);
    }

private:
    bool m_wrong = false;
};

// Ctrl+C during a fetch from a silent server (inFetch) or during a wait; checks that it ends at once, and every
// later fetch and wait too, and ends the process. Runs in a process of its own: under Wine a process gets
// only one console event.
[[noreturn]] void StopScenario(bool inFetch) {
    Findings findings;
    // The console events need a console of the process's own; the test runs with none.
    FreeConsole();
    findings.check(AllocConsole() != 0, "no console");
    TestServer server(inFetch ? std::vector<Answer>{Answer{{}, true}} : std::vector<Answer>{});
    Command command(server.port, 5s);
    command.page.catchStopSignals();
    findings.check(!command.page.stopped(), "stopped before Ctrl+C");
    std::thread console([] {
        std::this_thread::sleep_for(500ms);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    });
    const auto start = Clock::now();
    if (inFetch) {
        // Without the stop the fetch would end after 5 s with "no data".
        const FetchResult page = command.page.fetch(false);
        findings.check(!page.table, "the stopped fetch has a page");
        findings.check(page.error.empty(), "the stopped fetch says: " + page.error);
    } else {
        findings.check(!command.page.waitUntil(start + 60s), "the wait ran to its end");
    }
    console.join();
    // Not a measurement: the fetch's time-out, or the wait, is 5 s or more.
    findings.check(Clock::now() - start < 4s, "Ctrl+C did not end it at once");
    findings.check(command.page.stopped(), "not stopped after Ctrl+C");
    const auto after = Clock::now();
    const FetchResult later = command.page.fetch(false);
    findings.check(!later.table && later.error.empty(), "a fetch after the stop gave something");
    findings.check(!command.page.waitUntil(Clock::now() + 60s), "a wait after the stop returned true");
    findings.check(Clock::now() - after < 4s, "a fetch or a wait after the stop did not end at once");
    findings.check(server.requests.size() <= 1, "a fetch after the stop connected");
    findings.end();
}

struct StopCase {
    const char* name;
    bool inFetch; // during a fetch from a silent server; otherwise during a wait
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class ServerPageStopTest : public testing::TestWithParam<StopCase> {};

// Ctrl+C ends a fetch or a wait at once instead of the program, and every later call at once.
TEST_P(ServerPageStopTest, EndsTheFetchOrTheWaitAndEverythingAfter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopScenario(GetParam().inFetch), testing::ExitedWithCode(kAllHeld), "");
}

INSTANTIATE_TEST_SUITE_P(Stops, ServerPageStopTest,
                         testing::Values(StopCase{"CtrlCInAFetch", true}, StopCase{"CtrlCInAWait", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
