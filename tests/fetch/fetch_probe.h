// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/socket_system.h"
#include "fetch/status_fetch.h"
#include "report/error_reporter.h"
#include "scripted_network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <netdb.h>

namespace varkon::fetch::testing {

// Runs the event loop until done() holds or timeoutMs has passed; returns done().
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the event loop for about ms milliseconds.
inline void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

// Delivers everything already waiting (socket readiness, queued calls) without waiting for more.
inline void ProcessPendingEvents() {
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
}

// The names asked of UnknownHostSystem's lookup, in order; written on the socket's lookup thread.
struct LookupLog {
    std::vector<std::string> hosts() {
        std::lock_guard lock(mutex);
        return asked;
    }

    std::mutex mutex;
    std::vector<std::string> asked;
};

// The system's sockets with a lookup that answers every name as the resolver answers one that
// does not exist (EAI_NONAME), so that a failed lookup is tested without a query leaving the machine.
inline SocketSystem UnknownHostSystem(std::shared_ptr<LookupLog> log) {
    SocketSystem system = RealSocketSystem();
    system.resolve = [log](const std::string& host) {
        std::lock_guard lock(log->mutex);
        log->asked.push_back(host);
        return ResolvedHost{EAI_NONAME, {}};
    };
    return system;
}

// Records every error with how many status texts had been shown when it came.
class RecordingReporter : public report::ErrorReporter {
public:
    explicit RecordingReporter(const std::vector<std::string>& statuses) : m_statuses(statuses) {}
    void reportError(const std::string& message) override {
        errors.push_back(message);
        statusCountAtError.push_back(m_statuses.size());
        if (onError) onError();
    }
    std::vector<std::string> errors;
    std::vector<std::size_t> statusCountAtError;
    std::function<void()> onError;

private:
    const std::vector<std::string>& m_statuses;
};

// A StatusFetch with everything it emits recorded.
struct FetchProbe {
    // Over the system's sockets, through system.
    explicit FetchProbe(Endpoint server, const SocketSystem& system = RealSocketSystem())
        : reporter(statuses), fetch(std::move(server), reporter, nullptr, system) {
        record();
    }
    // Over a scripted network.
    FetchProbe(Endpoint server, testsupport::ScriptedNetwork& network)
        : reporter(statuses), fetch(std::move(server), reporter, network) {
        network.setEventSink(&fetch.events());
        record();
    }

    void record() {
        QObject::connect(&fetch, &StatusFetch::fetchStarting, [this] { ++starts; });
        QObject::connect(&fetch, &StatusFetch::statusText, [this](const std::string& text) {
            statuses.push_back(text);
            if (onStatus) onStatus(statuses.back());
        });
        QObject::connect(&fetch, &StatusFetch::pageReceived, [this](const std::string& page) {
            pages.push_back(page);
            bufferAtPage.push_back(fetch.pageBuffer());
        });
        QObject::connect(&fetch, &StatusFetch::fetchEnded, [this] {
            ends.push_back(End{statuses.size(), pages.size(), reporter.errors.size(), fetch.isConnected()});
        });
    }

    // What had happened when fetchEnded came.
    struct End {
        std::size_t statuses;
        std::size_t pages;
        std::size_t errors;
        bool connected;
    };

    bool lastStatusIs(const std::string& utf8) const { return !statuses.empty() && statuses.back() == utf8; }

    std::vector<std::string> statuses;
    RecordingReporter reporter;
    StatusFetch fetch;
    std::vector<std::string> pages;
    std::vector<std::string> bufferAtPage;
    int starts = 0;
    std::vector<End> ends;
    std::function<void(const std::string&)> onStatus;
};

} // namespace varkon::fetch::testing
