// SPDX-License-Identifier: MIT
#include "test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace varkon::testsupport {

namespace {

// Plays scripted answers to clients on a loopback port, from a thread of its own. The constructor
// listens and learns the port before it starts the thread; run() then takes one connection at a
// time, and serve() reads the request, records it and plays the script's pieces and ending. Waits
// are cut into short ticks so that stopping(), true once the destructor sets m_stop or the time
// limit passes, ends them soon. The recorded requests are shared with the test under m_mutex.
constexpr Milliseconds kTick{20};
// Checked before each read of up to 4096 bytes, so a request can end up to 4095 bytes above it.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// The loopback address of the family with the given port; returns the address's length.
socklen_t Loopback(std::uint16_t port, bool ipv6, sockaddr_storage& storage) {
    storage = {};
    if (ipv6) {
        auto& address = reinterpret_cast<sockaddr_in6&>(storage);
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        return sizeof address;
    }
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof address;
}

std::uint16_t PortOf(const sockaddr_storage& storage) {
    return storage.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port)
                                         : ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
}

int ListenOnLoopback(int backlog, bool ipv6, std::uint16_t& port) {
    const int descriptor = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) throw std::runtime_error("test server: socket failed");
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address;
    // Port 0 lets the system pick a free port, which getsockname reports below.
    socklen_t length = Loopback(0, ipv6, address);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) < 0 || ::listen(descriptor, backlog) < 0) {
        ::close(descriptor);
        throw std::runtime_error("test server: bind or listen failed");
    }
    // getsockname takes the room available in length, so it is set back to the full storage.
    length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    port = PortOf(address);
    return descriptor;
}

} // namespace

TestServer::TestServer(std::vector<ConnectionScript> scripts, ServerOptions options)
    : m_scripts(std::move(scripts)), m_options(options) {
    // At least one script must exist, as serve() indexes with size() - 1.
    if (m_scripts.empty()) m_scripts.emplace_back();
    m_listener = ListenOnLoopback(m_options.holdBacklog.count() > 0 ? 0 : 16, m_options.ipv6, m_port);
    m_deadline = std::chrono::steady_clock::now() + m_options.timeLimit;
    if (m_options.holdBacklog.count() > 0) {
        // With a listen backlog of 0 one queued connection fills the queue: further
        // connection attempts get no answer to their SYN and stay pending. The filler
        // is made before anyone else can connect.
        m_filler = ::socket(m_options.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_storage address;
        const socklen_t length = Loopback(m_port, m_options.ipv6, address);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), length);
        // The connect does not block; POLLOUT tells that it has completed and the filler holds its
        // place in the queue.
        waitFor(m_filler, POLLOUT, Milliseconds(1000));
    }
    // Started last, because run() uses the listener, the filler and the deadline set above.
    m_thread = std::thread([this] { run(); });
}

TestServer::~TestServer() {
    m_stop = true;
    // Joined before the listener is closed, since run() may still be polling or accepting on it.
    m_thread.join();
    ::close(m_listener);
}

std::string TestServer::address() const {
    return (m_options.ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_port);
}

std::vector<std::string> TestServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool TestServer::stopping() const {
    return m_stop.load() || std::chrono::steady_clock::now() >= m_deadline;
}

// Polls one tick at a time, so a timeout of 50 ms on a silent descriptor ends after about three
// ticks, 60 ms. An error or hang-up also counts as ready; the caller's next call on the descriptor
// then shows it.
bool TestServer::waitFor(int descriptor, short events, Milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!stopping() && std::chrono::steady_clock::now() < until) {
        pollfd entry{descriptor, events, 0};
        if (::poll(&entry, 1, int(kTick.count())) > 0) return true;
    }
    return false;
}

void TestServer::run() {
    if (m_filler >= 0) {
        const int filler = m_filler;
        const auto until = std::chrono::steady_clock::now() + m_options.holdBacklog;
        while (!stopping() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kTick);
        // The filler is first in the queue, so this accept takes it out. It is neither served nor
        // counted, and waiting clients can now get in.
        const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted >= 0) ::close(accepted);
        ::close(filler);
    }
    int served = 0;
    while (!stopping() && served < m_options.maxConnections) {
        if (!waitFor(m_listener, POLLIN, kTick)) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        serve(connection);
        // A connection that closes without a request counts here too, although it uses up no
        // script.
        ++served;
    }
    m_finished = true;
}

bool TestServer::sendAll(int connection, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error, where SIGPIPE would
        // end the test program.
        const ssize_t sent = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // The socket's buffer is full, or the call was interrupted: wait for room, then go on from
        // done.
        if (!waitFor(connection, POLLOUT, m_options.timeLimit)) return false;
    }
    return true;
}

void TestServer::serve(int connection) {
    // The last script repeats when they run out: with two scripts, three answered connections get
    // 0, 1 and 1.
    const ConnectionScript& script = m_scripts[std::min(m_nextScript, m_scripts.size() - 1)];
    std::string request;
    bool clientClosed = false;
    if (script.readRequest) {
        char buffer[4096];
        // The whole request is searched each time, so a blank line split between two reads is
        // still found.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
            if (!waitFor(connection, POLLIN, m_options.timeLimit)) break;
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count > 0) {
                request.append(buffer, std::size_t(count));
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                clientClosed = true;
                break;
            }
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the answer starts, so a client that has received any of it can count on
        // finding its request here. A request cut short is recorded as far as it came.
        m_requests.push_back(request);
    }
    // A client that closes without sending a byte leaves the script to the next connection.
    if (clientClosed && request.empty()) {
        ::close(connection);
        return;
    }
    ++m_nextScript;

    bool alive = true;
    for (const Piece& piece : script.pieces) {
        const auto until = std::chrono::steady_clock::now() + piece.delayBefore;
        while (!stopping() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::min<Milliseconds>(
                kTick, std::chrono::duration_cast<Milliseconds>(until - std::chrono::steady_clock::now())));
        if (stopping() || !sendAll(connection, piece.bytes)) {
            alive = false;
            break;
        }
    }
    if (alive) {
        switch (script.ending) {
        case Ending::Close: break;
        case Ending::Reset: {
            // Lingering for zero seconds makes the close below drop unsent data and send a reset
            // instead of an orderly end.
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            break;
        }
        case Ending::Hold: {
            char buffer[4096];
            // Reads and discards whatever the client sends, until it closes, an error comes or the
            // wait runs out.
            while (waitFor(connection, POLLIN, m_options.timeLimit)) {
                const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
                if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
            }
            break;
        }
        case Ending::Stream: {
            // Only chunks sent in full are added to m_streamed; one cut short by an error or by
            // stopping is left out.
            const std::string chunk(script.streamChunk, 'x');
            while (!stopping() && sendAll(connection, chunk)) m_streamed += chunk.size();
            break;
        }
        }
    }
    ::close(connection);
}

// Binds to a port the system picks, never listens and closes it again. Connections to it are
// refused as long as no other program takes the port.
std::uint16_t RefusingPort() {
    std::uint16_t port = 0;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address;
    socklen_t length = Loopback(0, false, address);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length);
    length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    port = PortOf(address);
    ::close(descriptor);
    return port;
}

} // namespace varkon::testsupport
