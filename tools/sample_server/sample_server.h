// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A status server for trying the program on this machine: it answers "GET /status/"
// on 127.0.0.1 with a saved response, byte for byte, and closes the connection, as the
// game server's web site does. One connection at a time; it stops by itself.
namespace varkon::sampleserver {

// The bytes to send for a request's head: the saved response for a GET of /status/ (a view of statusResponse: copying a
// large page into fresh memory for every request would cost more than sending it), otherwise a short 404 response.
std::string_view ResponseFor(std::string_view requestHead, const std::string& statusResponse);

// How a connection is answered: the whole response and an orderly close; the first half of it
// and then a reset; or nothing at all, holding the connection until the client closes it.
enum class Mode { Page, Reset, Silent };

// Modes from a comma-separated list of "page", "reset" and "silent"; empty when a name is unknown.
std::vector<Mode> ParseModes(std::string_view list);

struct Limits {
    std::chrono::seconds lifetime{600}; // the server stops after this long
    int maxConnections = 1000;          // ... or after this many connections
};

class SampleServer {
public:
    // Listens on 127.0.0.1:port (0: a free port); listening() tells whether that worked.
    SampleServer(std::string statusResponse, std::uint16_t port, Limits limits);
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    bool listening() const { return m_listener >= 0; }
    // The port listened on.
    std::uint16_t port() const { return m_port; }
    // Connection i is answered in modes[i % size] (Page for every one by default).
    void setModes(std::vector<Mode> modes);
    // Connection i sends responses[i % size] (the constructor's alone by default); an empty list changes nothing.
    void setResponses(std::vector<std::string> responses);
    // Serves connections until the limits are reached or stopRequested returns true, calling served (when given) with
    // the count after each; returns the number served.
    int run(bool (*stopRequested)(), void (*served)(int count) = nullptr);

private:
    void serve(int connection, Mode mode, const std::string& statusResponse, bool (*stopRequested)(),
               std::chrono::steady_clock::time_point lifetimeEnd);

    std::vector<std::string> m_responses;
    Limits m_limits;
    std::vector<Mode> m_modes{Mode::Page};
    int m_listener = -1;
    std::uint16_t m_port = 0;
};

} // namespace varkon::sampleserver
