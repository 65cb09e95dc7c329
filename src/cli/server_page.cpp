// SPDX-License-Identifier: MIT
#include "cli/server_page.h"

#include "cli/page_file.h"
#include "cli/server_loop.h"
#include "core/fetch/fetch_machine.h"
#include "core/platform/platform.h"

#include <cstdio>
#include <utility>

namespace varkon::cli {

// Narrows what the system's loop returns to three outcomes: a table, an error, or neither after a
// stop. The stop state is asked both before and after the loop runs, because a signal may come
// while it is running.
static_assert(fetch::FetchMachine::kMaxPageBytes == kMaxPageFileBytes, "a saved answer has the bound of a fetched one");

// m_server is declared before m_loop, so the copy is made before server is moved from.
ServerPage::ServerPage(fetch::Endpoint server, int& argc, char** argv, std::chrono::seconds timeout)
    : m_server(server), m_loop(MakeServerLoop(std::move(server), timeout, argc, argv)) {}

ServerPage::~ServerPage() = default;

fetch::FetchResult ServerPage::fetch(bool showStatus) {
    if (stopped()) return {};
    fetch::FetchResult result = m_loop->fetch([showStatus](const std::string& text) {
        if (showStatus) platform::WriteText(stderr, text + "\n");
    });
    // A stop wins even over a fetch that has just completed.
    if (stopped()) return {};
    // An error drops a table that came with it, so the caller never gets both.
    if (!result.error.empty())
        result.table.reset();
    else if (!result.table)
        result.error = "the status server " + m_server.host + " port " + std::to_string(m_server.port) +
                       " closed the connection without sending anything";
    return result;
}

void ServerPage::catchStopSignals() {
    m_loop->catchStopSignals();
}

bool ServerPage::stopped() const {
    return m_loop->stopped();
}

bool ServerPage::waitUntil(std::chrono::steady_clock::time_point moment) {
    if (stopped()) return false;
    if (moment <= std::chrono::steady_clock::now()) return true;
    m_loop->runUntil(moment);
    return !stopped();
}

} // namespace varkon::cli
