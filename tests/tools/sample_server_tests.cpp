// SPDX-License-Identifier: MIT
#include "sample_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using varkon::sampleserver::Mode;
using varkon::sampleserver::ParseModes;
using varkon::sampleserver::ResponseFor;
using varkon::sampleserver::SampleServer;

// The cell holds three bytes that are not valid UTF-8, so the exact comparisons below also show
// that the page passes through as plain bytes.
const std::string kResponse = "HTTP/1.0 200 OK\r\n\r\n<table><tr class=r><td>\xC2\xE0\xF0</td></tr></table>\r\n";

struct RequestCase {
    const char* label;
    std::string head;
    bool servesPage;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.label;
}

class ResponseForTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ResponseForTest, ServesThePageOnlyForGetStatus) {
    const std::string_view answer = ResponseFor(GetParam().head, kResponse);
    if (GetParam().servesPage) {
        EXPECT_EQ(answer, kResponse);
    } else {
        // rfind from position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the answer; the words after 404 are left open.
        EXPECT_EQ(answer.rfind("HTTP/1.0 404 ", 0), 0u) << answer;
    }
}

// The path has to be exactly "/status/": a missing slash and an added query both get the 404, as
// does an empty head. The HTTP version and the CR are optional, as BareLine and LfOnly show.
INSTANTIATE_TEST_SUITE_P(SampleServer, ResponseForTest,
                         ::testing::Values(RequestCase{"Http10", "GET /status/ HTTP/1.0\r\nHost: x\r\n\r\n", true},
                                           RequestCase{"BareLine", "GET /status/\r\n\r\n", true},
                                           RequestCase{"LfOnly", "GET /status/ HTTP/1.0\n\n", true},
                                           RequestCase{"NoSlash", "GET /status HTTP/1.0\r\n\r\n", false},
                                           RequestCase{"Query", "GET /status/?all HTTP/1.0\r\n\r\n", false},
                                           RequestCase{"Post", "POST /status/ HTTP/1.0\r\n\r\n", false},
                                           RequestCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Sends request to 127.0.0.1:port and reads until the server closes (at most a few seconds).
std::string Exchange(std::uint16_t port, const std::string& request) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    // A failed connect or a short send skips the reading, and the caller gets an empty string.
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would end
    // the test program.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // The limit counts turns, not time: 50 silent polls of 100 ms give up after about 5
        // seconds, and a turn that reads counts too, so at most 50 * 4096 = 204800 bytes come
        // back.
        for (int waits = 0; waits < 50; ++waits) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0) continue;
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(client);
    return received;
}

TEST(SampleServerTest, AnswersOnLoopbackAndStopsAtConnectionLimit) {
    SampleServer server(kResponse, 0, {std::chrono::seconds(5), 2});
    ASSERT_TRUE(server.listening());
    ASSERT_NE(server.port(), 0);
    int served = 0;
    // run() blocks until the server stops, so it needs its own thread while this one plays the
    // client. served can be a plain int because it is read only after join(). The ASSERTs come
    // before the thread starts: leaving the test with a joinable std::thread would call
    // std::terminate.
    std::thread loop([&] { served = server.run(nullptr); });
    EXPECT_EQ(Exchange(server.port(), "GET /status/ HTTP/1.0\r\n\r\n"), kResponse);
    // A 404 counts as a served connection too, so this second exchange reaches the limit of 2 and
    // lets join() return.
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").rfind("HTTP/1.0 404 ", 0), 0u);
    loop.join();
    EXPECT_EQ(served, 2);
}

struct ModesCase {
    const char* label;
    const char* list;
    // Empty means that the list is rejected: one bad entry discards the good ones as well, so
    // "page,refused" yields no modes, not {Page}.
    std::vector<Mode> modes;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const ModesCase& c, std::ostream* out) {
    *out << c.label;
}

class ParseModesTest : public ::testing::TestWithParam<ModesCase> {};

TEST_P(ParseModesTest, ReadsTheListOrRejectsIt) {
    EXPECT_EQ(ParseModes(GetParam().list), GetParam().modes);
}

INSTANTIATE_TEST_SUITE_P(SampleServer, ParseModesTest,
                         ::testing::Values(ModesCase{"One", "page", {Mode::Page}},
                                           ModesCase{
                                               "Cycle", "page,reset,silent", {Mode::Page, Mode::Reset, Mode::Silent}},
                                           ModesCase{"Repeated", "silent,silent", {Mode::Silent, Mode::Silent}},
                                           ModesCase{"Unknown", "page,refused", {}}, ModesCase{"Empty", "", {}},
                                           ModesCase{"TrailingComma", "page,", {}}, ModesCase{"Capitals", "Page", {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// What one connection got: the bytes, and how it ended.
struct Received {
    std::string bytes;
    // Open is the starting value and stays when the window runs out, when connect or send fails,
    // and after a recv error other than ECONNRESET.
    enum { Closed, Reset, Open } end = Open;
};

// Sends a status request to 127.0.0.1:port and reads for at most window (the connection then stays Open).
Received Fetch(std::uint16_t port, std::chrono::milliseconds window) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Received got;
    const std::string request = "GET /status/ HTTP/1.0\r\n\r\n";
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto deadline = std::chrono::steady_clock::now() + window;
        char buffer[4096];
        while (got.end == Received::Open && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) continue;
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count > 0)
                got.bytes.append(buffer, static_cast<std::size_t>(count));
            else
                got.end = count == 0 ? Received::Closed : errno == ECONNRESET ? Received::Reset : Received::Open;
        }
    }
    ::close(client);
    return got;
}

TEST(SampleServerTest, AnswersConnectionsInTheModesInTurn) {
    const std::string response = "HTTP/1.0 200 OK\r\n\r\n" + std::string(600, 'x');
    // Four connections for three modes: the fourth shows that the cycle wraps round to Page.
    SampleServer server(response, 0, {std::chrono::seconds(10), 4});
    ASSERT_TRUE(server.listening());
    server.setModes({Mode::Page, Mode::Reset, Mode::Silent});
    int served = 0;
    std::thread loop([&] { served = server.run(nullptr); });

    const Received page = Fetch(server.port(), std::chrono::seconds(3));
    EXPECT_EQ(page.bytes, response);
    EXPECT_EQ(page.end, Received::Closed);

    const Received reset = Fetch(server.port(), std::chrono::seconds(3));
    EXPECT_EQ(reset.end, Received::Reset);
    // The response is 19 + 600 = 619 bytes, so a reset connection may deliver at most 309. A reset
    // can discard data the client has not read yet, hence a prefix of any length up to that, even
    // none, is accepted.
    EXPECT_LE(reset.bytes.size(), response.size() / 2);
    EXPECT_EQ(reset.bytes, response.substr(0, reset.bytes.size()));

    // Silence can be seen only by waiting out the whole window, so a short one keeps the test
    // quick.
    const Received silent = Fetch(server.port(), std::chrono::milliseconds(400));
    EXPECT_EQ(silent.bytes, "");
    EXPECT_EQ(silent.end, Received::Open);

    // The silent connection ends when the client closes it; the modes then start over.
    const Received again = Fetch(server.port(), std::chrono::seconds(3));
    EXPECT_EQ(again.bytes, response);
    EXPECT_EQ(again.end, Received::Closed);
    loop.join();
    EXPECT_EQ(served, 4);
}

} // namespace
