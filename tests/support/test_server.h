// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scriptable HTTP-ish server on 127.0.0.1 for tests of the status fetch. It runs in its
// own thread, serves its connections one after another by script, records the bytes of
// every request, and stops by itself at a connection count or a time limit.
namespace varkon::testsupport {

using Milliseconds = std::chrono::milliseconds;

// Bytes sent in one send call after a pause.
struct Piece {
    std::string bytes;
    Milliseconds delayBefore{0};
};

// What the server does after its pieces are sent.
enum class Ending {
    Close,  // an orderly close
    Reset,  // a close with SO_LINGER 0, so the client gets a reset
    Hold,   // keep the connection open without a word until the client closes or the time limit
    Stream, // send streamChunk bytes again and again until the client goes away or the time limit
};

// How one connection is served.
struct ConnectionScript {
    bool readRequest = true; // wait for the request's empty line (or the client's close) before answering
    std::vector<Piece> pieces;
    Ending ending = Ending::Close;
    std::size_t streamChunk = 256 * 1024;
};

struct ServerOptions {
    Milliseconds timeLimit{10000}; // the server thread ends after this
    int maxConnections = 8;        // ... or after serving this many connections
    Milliseconds holdBacklog{0};   // > 0: keep the listen queue full this long, so connects stay pending
    bool ipv6 = false;             // listen on ::1 instead of 127.0.0.1
};

class TestServer {
public:
    // Listens on 127.0.0.1 (or ::1) on a free port; connection i gets scripts[i] (the last one repeats). A connection
    // that closes before sending a single byte is recorded and does not use up a script.
    explicit TestServer(std::vector<ConnectionScript> scripts, ServerOptions options = {});
    // Stops the thread (within a few tens of milliseconds) and waits for it.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The port the server listens on.
    std::uint16_t port() const { return m_port; }
    // "127.0.0.1:<port>" (or "[::1]:<port>"), the form VARKON_STATUS_SERVER takes.
    std::string address() const;
    // The request bytes of every accepted connection, in accept order ("" for a connection that sent nothing).
    std::vector<std::string> requests() const;
    // Bytes sent by Stream endings so far.
    std::uint64_t streamedBytes() const { return m_streamed.load(); }
    // True once the thread has ended (time limit, connection count, or listen failure).
    bool finished() const { return m_finished.load(); }

private:
    void run();
    void serve(int connection);
    bool stopping() const;
    bool waitFor(int descriptor, short events, Milliseconds timeout) const;
    bool sendAll(int connection, const std::string& bytes);

    std::vector<ConnectionScript> m_scripts;
    ServerOptions m_options;
    int m_listener = -1;
    int m_filler = -1;
    std::uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_nextScript = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<std::uint64_t> m_streamed{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 with no listener: bound, then closed, so a connection there is refused.
std::uint16_t RefusingPort();

} // namespace varkon::testsupport
