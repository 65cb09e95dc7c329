// SPDX-License-Identifier: MIT
#include "sample_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace varkon::sampleserver {
namespace {

// Checked before each receive, so the stored head can exceed it by up to one buffer less a byte.
constexpr std::size_t kMaxRequestHead = 16 * 1024;
constexpr int kRequestTimeoutMs = 5000;
// The longest single wait, and so roughly the delay until a stop request or a passed deadline is
// noticed.
constexpr int kPollSliceMs = 200;

bool SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a write to a connection the client has closed into an error instead of a signal
        // that would end the process.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace

std::vector<Mode> ParseModes(std::string_view list) {
    std::vector<Mode> modes;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the position is npos and substr takes the whole rest. "page,reset" gives
        // two modes, while "page," leaves an empty last name, which matches nothing and makes the
        // whole result empty.
        const std::string_view name = list.substr(0, comma);
        if (name == "page")
            modes.push_back(Mode::Page);
        else if (name == "reset")
            modes.push_back(Mode::Reset);
        else if (name == "silent")
            modes.push_back(Mode::Silent);
        else
            return {};
        if (comma == std::string_view::npos) return modes;
        list.remove_prefix(comma + 1);
    }
}

std::string_view ResponseFor(std::string_view requestHead, const std::string& statusResponse) {
    const std::string_view line = requestHead.substr(0, requestHead.find_first_of("\r\n"));
    // The blank ends the path, so "GET /status/ HTTP/1.0" matches and "GET /status/x" gets the
    // 404. The result is a view into statusResponse or a literal, so that string must outlive it.
    if (line == "GET /status/" || line.starts_with("GET /status/ ")) return statusResponse;
    return "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nnot found\r\n";
}

SampleServer::SampleServer(std::string statusResponse, std::uint16_t port, Limits limits)
    : m_responses{std::move(statusResponse)}, m_limits(limits) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    // Allows a restart on the same port while connections of an earlier run are still in the
    // TIME_WAIT state.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose, so getsockname has to follow bind to learn the real number.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return;
    }
    // Set only after every call has succeeded, so a failure on the way leaves no half-open
    // listener behind.
    m_listener = listener;
    m_port = ntohs(address.sin_port);
}

void SampleServer::setModes(std::vector<Mode> modes) {
    // An empty list is ignored and the former modes stay, because run takes a remainder by the
    // size of the list.
    if (!modes.empty()) m_modes = std::move(modes);
}

void SampleServer::setResponses(std::vector<std::string> responses) {
    if (!responses.empty()) m_responses = std::move(responses);
}

SampleServer::~SampleServer() {
    if (m_listener >= 0) ::close(m_listener);
}

int SampleServer::run(bool (*stopRequested)(), void (*servedOne)(int count)) {
    if (m_listener < 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + m_limits.lifetime;
    int served = 0;
    while (served < m_limits.maxConnections && std::chrono::steady_clock::now() < deadline &&
           !(stopRequested != nullptr && stopRequested())) {
        pollfd waiting{m_listener, POLLIN, 0};
        // A time-out and an interrupting signal both lead back to the loop condition, where the
        // limits and the stop request are checked.
        if (::poll(&waiting, 1, kPollSliceMs) <= 0) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Modes and responses rotate independently. With 2 modes and 3 responses, the fifth
        // connection has turn 4 and gets mode 0 and response 1.
        const auto turn = static_cast<std::size_t>(served);
        // Connections are served one after another, so a silent one holds up those that wait
        // behind it.
        serve(connection, m_modes[turn % m_modes.size()], m_responses[turn % m_responses.size()], stopRequested,
              deadline);
        ::close(connection);
        ++served;
        if (servedOne != nullptr) servedOne(served);
    }
    return served;
}

void SampleServer::serve(int connection, Mode mode, const std::string& statusResponse, bool (*stopRequested)(),
                         std::chrono::steady_clock::time_point lifetimeEnd) {
    std::string head;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
    // Bare line feeds are accepted as the end of the head as well. However the loop ends, the mode
    // is still carried out with whatever has arrived by then.
    while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos &&
           head.size() < kMaxRequestHead && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kPollSliceMs) <= 0) continue;
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        head.append(buffer, static_cast<std::size_t>(received));
    }
    const std::string_view response = ResponseFor(head, statusResponse);
    switch (mode) {
    case Mode::Page:
        // The result is ignored, since a client may leave early. Closing the sending side
        // afterwards shows the client that the response is complete.
        SendAll(connection, response);
        ::shutdown(connection, SHUT_WR);
        break;
    case Mode::Reset: {
        // The half is rounded down. The reset itself goes out only when run closes the connection
        // after this call.
        SendAll(connection, response.substr(0, response.size() / 2));
        // A close with a zero linger time sends a reset instead of the orderly end.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    case Mode::Silent:
        // Whatever else the client sends is read and dropped, because only reading reveals that it
        // has closed. The stop request and the server's end of life are checked too, or a client
        // that stays connected would keep run from returning.
        while (std::chrono::steady_clock::now() < lifetimeEnd && !(stopRequested != nullptr && stopRequested())) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, kPollSliceMs) <= 0) continue;
            if (::recv(connection, buffer, sizeof buffer, 0) <= 0) break;
        }
        break;
    }
}

} // namespace varkon::sampleserver
