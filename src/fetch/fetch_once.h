// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/endpoint.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace varkon::fetch {

// How one fetch ended.
struct FetchOutcome {
    std::optional<std::string> page; // the response, when the server closed after sending at least one byte
    std::string error;               // the first error's text in Windows-1251 bytes; empty when none came
};

// Runs one fetch from server to its end on a local event loop (a QCoreApplication must exist); every status text goes to onStatus when set. With a timeout above zero, a name lookup, connection attempt or wait for the next bytes that lasts longer ends the fetch with TimeoutText and no page.
FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& cp1251)>& onStatus,
                       std::chrono::seconds timeout = std::chrono::seconds(0));

// The stages of a fetch that can make it wait.
enum class WaitStage { NameLookup, Connection, Data };

// The error text of a fetch given up after waiting seconds in a stage, e.g. "no answer to the connection attempt to 127.0.0.1 port 8080 in 5 s".
std::string TimeoutText(WaitStage stage, const Endpoint& server, std::chrono::seconds timeout);

} // namespace varkon::fetch
