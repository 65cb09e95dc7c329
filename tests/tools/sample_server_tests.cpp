#include "sample_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using varkon::sampleserver::ResponseFor;
using varkon::sampleserver::SampleServer;

const std::string kResponse = "HTTP/1.0 200 OK\r\n\r\n<table><tr class=r><td>\xC2\xE0\xF0</td></tr></table>\r\n";

struct RequestCase {
    const char* label;
    std::string head;
    bool servesPage;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.label; }

class ResponseForTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ResponseForTest, ServesThePageOnlyForGetStatus) {
    const std::string answer = ResponseFor(GetParam().head, kResponse);
    if (GetParam().servesPage) {
        EXPECT_EQ(answer, kResponse);
    } else {
        EXPECT_EQ(answer.rfind("HTTP/1.0 404 ", 0), 0u) << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleServer, ResponseForTest,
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
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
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
    std::thread loop([&] { served = server.run(nullptr); });
    EXPECT_EQ(Exchange(server.port(), "GET /status/ HTTP/1.0\r\n\r\n"), kResponse);
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").rfind("HTTP/1.0 404 ", 0), 0u);
    loop.join();
    EXPECT_EQ(served, 2);
}

} // namespace
