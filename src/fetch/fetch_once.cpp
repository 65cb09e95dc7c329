// SPDX-License-Identifier: MIT
#include "fetch/fetch_once.h"

#include "fetch/status_fetch.h"
#include "report/error_reporter.h"

#include <QEventLoop>
#include <QTimer>

namespace varkon::fetch {

namespace {

class FirstErrorReporter : public report::ErrorReporter {
public:
    void reportError(const std::string& message) override {
        if (m_first.empty()) m_first = message;
    }
    const std::string& first() const { return m_first; }

private:
    std::string m_first;
};

} // namespace

std::string TimeoutText(WaitStage stage, const Endpoint& server, std::chrono::seconds timeout) {
    const std::string where = server.host + " port " + std::to_string(server.port);
    const std::string after = " in " + std::to_string(timeout.count()) + " s";
    switch (stage) {
    case WaitStage::NameLookup: return "no answer to the name lookup of " + server.host + after;
    case WaitStage::Connection: return "no answer to the connection attempt to " + where + after;
    case WaitStage::Data: break;
    }
    return "no data from " + where + after;
}

FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& cp1251)>& onStatus,
                       std::chrono::seconds timeout) {
    QEventLoop loop;
    // One timer for the stage the fetch waits in, started again by every step forward (each
    // one shows a status text), so that a slow but steady server is never cut off. Declared
    // before the fetch, whose handlers use it. When it runs out, the fetch is given up
    // without a signal and the loop ends at once.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    WaitStage stage = WaitStage::NameLookup;
    bool timedOut = false;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    FetchOutcome outcome;
    FirstErrorReporter errors;
    StatusFetch fetch(server, errors);
    QObject::connect(&fetch, &StatusFetch::statusText, [&](const std::string& text) {
        if (onStatus) onStatus(text);
    });
    QObject::connect(&fetch, &StatusFetch::pageReceived, [&](const std::string& page) { outcome.page = page; });
    // A failure's report follows the end within the same call, so it is recorded before the loop returns.
    QObject::connect(&fetch, &StatusFetch::fetchEnded, end);

    const auto enter = [&](WaitStage next) {
        stage = next;
        if (timeout.count() > 0) watchdog.start(std::chrono::milliseconds(timeout));
    };
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        fetch.abandon();
        end();
    });
    QObject::connect(&fetch, &StatusFetch::statusText, [&] {
        if (fetch.isConnected())
            enter(WaitStage::Data);
        else if (fetch.isConnecting())
            enter(WaitStage::Connection);
        else
            watchdog.stop();
    });
    enter(WaitStage::NameLookup);
    fetch.refreshOrStop();
    if (!ended) loop.exec();
    outcome.error = errors.first();
    if (timedOut && outcome.error.empty()) {
        outcome.page.reset();
        outcome.error = TimeoutText(stage, server, timeout);
    }
    return outcome;
}

} // namespace varkon::fetch
