// SPDX-License-Identifier: MIT
#include "fetch/fetch_once.h"

#include "fetch/status_fetch.h"
#include "report/error_reporter.h"

#include <QEventLoop>

namespace varkon::fetch {

namespace {

// Runs a StatusFetch on a local event loop and returns what its signals delivered as a plain
// value. The handlers fill local variables while the loop runs, and the ended flag tells a
// finished fetch from a loop that was quit early, whose fetch is abandoned and its page dropped.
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

FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& utf8)>& onStatus,
                       std::chrono::seconds timeout, const QObject* stopper, const char* stopSignal) {
    QEventLoop loop;
    bool ended = false;
    FetchOutcome outcome;
    // Declared before fetch, which holds a reference to it, so it is destroyed later.
    FirstErrorReporter errors;
    StatusFetch fetch(server, errors, nullptr, RealSocketSystem(), timeout);
    QObject::connect(&fetch, &StatusFetch::statusText, [&](const std::string& text) {
        if (onStatus) onStatus(text);
    });
    QObject::connect(&fetch, &StatusFetch::pageReceived, [&](const std::string& page) { outcome.page = page; });
    // A failure's report follows the end within the same call, so it is recorded before the loop returns.
    QObject::connect(&fetch, &StatusFetch::fetchEnded, [&] {
        ended = true;
        loop.quit();
    });
    if (stopper && stopSignal) QObject::connect(stopper, stopSignal, &loop, SLOT(quit()));
    fetch.refreshOrStop();
    // A fetch that ended inside refreshOrStop() called quit() before the loop ran, which has no
    // effect on a later exec().
    if (!ended) loop.exec();
    if (!ended) {
        fetch.abandon();
        outcome.page.reset();
    }
    outcome.error = errors.first();
    return outcome;
}

} // namespace varkon::fetch
