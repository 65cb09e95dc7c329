// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_result.h"

#include <chrono>
#include <functional>
#include <string>

class QObject;

namespace varkon::fetch {

// Runs one fetch from server to its end on a local event loop (a QCoreApplication must exist); every status text (UTF-8) goes to onStatus when set. With a timeout above zero, a name lookup, connection attempt or wait for the next bytes that lasts longer ends the fetch with TimeoutText and no page. The Qt signal stopSignal of stopper (SIGNAL() form), when given, gives the fetch up at once: no page, no error.
FetchResult FetchOnce(const Endpoint& server, const std::function<void(const std::string& utf8)>& onStatus,
                      std::chrono::seconds timeout = std::chrono::seconds(0), const QObject* stopper = nullptr,
                      const char* stopSignal = nullptr);

} // namespace varkon::fetch
