// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_result.h"

#include <chrono>
#include <memory>
#include <string>

namespace varkon::cli {

class ServerLoop;

// The status page on a status server, fetched on demand on an event loop of the system's that this object owns.
class ServerPage {
public:
    // Starts the event loop for fetches from server; timeout 0 waits forever.
    ServerPage(fetch::Endpoint server, int& argc, char** argv, std::chrono::seconds timeout);
    ~ServerPage();
    ServerPage(const ServerPage&) = delete;
    ServerPage& operator=(const ServerPage&) = delete;

    // One fetch: the page as its player table, or why not (one line in UTF-8 without the program's name); showStatus writes every status text on standard error, one per line. After a stop signal: neither a page nor an error.
    fetch::FetchResult fetch(bool showStatus);

    // From now on SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) end fetch() and waitUntil() early instead of the program.
    void catchStopSignals();
    // True once a caught stop signal came.
    bool stopped() const;
    // Runs the event loop until the moment comes; false when a stop signal ends the wait first.
    bool waitUntil(std::chrono::steady_clock::time_point moment);

private:
    fetch::Endpoint m_server;
    std::unique_ptr<ServerLoop> m_loop;
};

} // namespace varkon::cli
