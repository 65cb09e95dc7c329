// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace varkon::cli {

// The system's side of fetching the status page from the command: its event loop, the fetch's
// adapter on the system's sockets, and the console's stop request. It holds no rule of the fetch
// or of the command; one implementation is built for each system.
class ServerLoop {
public:
    virtual ~ServerLoop() = default;

    // Runs one fetch to its end (or to a stop request), every status text in UTF-8 to onStatus.
    virtual fetch::FetchResult fetch(const std::function<void(const std::string& utf8)>& onStatus) = 0;
    // From now on a stop request (SIGINT or SIGTERM; Ctrl+C or Ctrl+Break on Windows) ends fetch() and runUntil() early instead of the program.
    virtual void catchStopSignals() = 0;
    // True once a caught stop request came.
    virtual bool stopped() const = 0;
    // Runs the event loop until the moment comes or a caught stop request ends the wait.
    virtual void runUntil(std::chrono::steady_clock::time_point moment) = 0;
};

// The loop of this system for fetches from server, each waiting stage given timeout (0: forever); argc and argv as main got them.
std::unique_ptr<ServerLoop> MakeServerLoop(fetch::Endpoint server, std::chrono::seconds timeout, int& argc,
                                           char** argv);

} // namespace varkon::cli
