// SPDX-License-Identifier: MIT
#include "cli/server_page.h"

#include "cli/page_file.h"
#include "cli/stop_signals.h"
#include "fetch/fetch_once.h"
#include "fetch/status_fetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace varkon::cli {

static_assert(fetch::StatusFetch::kMaxPageBytes == kMaxPageFileBytes, "a saved answer has the bound of a fetched one");

ServerPage::ServerPage(fetch::Endpoint server, int& argc, char** argv, std::chrono::seconds timeout)
    : m_server(std::move(server)), m_timeout(timeout), m_application(std::make_unique<QCoreApplication>(argc, argv)) {}

ServerPage::~ServerPage() = default;

FetchedPage ServerPage::fetch(bool showStatus) {
    FetchedPage result;
    if (stopped()) return result;
    fetch::FetchOutcome outcome = fetch::FetchOnce(
        m_server,
        [showStatus](const std::string& text) {
            if (showStatus) std::fprintf(stderr, "%s\n", text.c_str());
        },
        m_timeout, m_stopSignals.get(), m_stopSignals ? SIGNAL(stopRequested()) : nullptr);
    if (stopped()) return result;
    if (!outcome.error.empty())
        result.error = outcome.error;
    else if (!outcome.page)
        result.error = "the status server " + m_server.host + " port " + std::to_string(m_server.port) +
                       " closed the connection without sending anything";
    else
        result.bytes = std::move(outcome.page);
    return result;
}

void ServerPage::catchStopSignals() {
    if (!m_stopSignals) m_stopSignals = std::make_unique<StopSignals>();
}

bool ServerPage::stopped() const {
    return m_stopSignals && m_stopSignals->stopped();
}

bool ServerPage::waitUntil(std::chrono::steady_clock::time_point moment) {
    if (stopped()) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    QEventLoop loop;
    QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    if (m_stopSignals) QObject::connect(m_stopSignals.get(), &StopSignals::stopRequested, &loop, &QEventLoop::quit);
    loop.exec();
    return !stopped();
}

} // namespace varkon::cli
