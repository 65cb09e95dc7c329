#pragma once

#include "fetch/endpoint.h"

#include <functional>
#include <optional>
#include <string>

namespace varkon::fetch {

// How one fetch ended.
struct FetchOutcome {
    std::optional<std::string> page; // the response, when the server closed after sending at least one byte
    std::string error;               // the first error's text in Windows-1251 bytes; empty when none came
};

// Runs one fetch from server to its end on a local event loop (a QCoreApplication must exist); every status text goes to onStatus when set.
FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& cp1251)>& onStatus);

} // namespace varkon::fetch
