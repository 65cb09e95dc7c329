// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_machine.h"
#include "core/report/error_reporter.h"
#include "qt/fetch/client_socket.h"
#include "qt/fetch/socket_system.h"
#include "received_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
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

// The fetch as the programs put it together on Linux: the machine over the Qt adapter on the system's sockets.
class QtFetch {
public:
    // Fetching from server through system, the shown actions to shown.
    QtFetch(Endpoint server, ActionSink& shown, const SocketSystem& system)
        : m_socket(std::make_unique<ClientSocket>(nullptr, system)), m_machine(std::move(server), *m_socket, shown),
          m_received(m_machine) {
        m_socket->setEventSink(&m_received);
    }

    // The refresh/stop command.
    void refreshOrStop() { m_machine.handle(event::RefreshOrStop{}); }
    // The program's end.
    void abandon() { m_machine.handle(event::GiveUp{}); }
    bool isConnected() const { return m_machine.isConnected(); }
    bool isConnecting() const { return m_machine.isConnecting(); }
    // The bytes the fetch took in (see ReceivedBytes), and how many the machine counts.
    const std::string& received() const { return m_received.bytes(); }
    std::uint64_t receivedBytes() const { return m_machine.receivedBytes(); }
    bool stoppedByUser() const { return m_machine.stoppedByUser(); }
    const std::string& requestText() const { return m_machine.requestText(); }

private:
    std::unique_ptr<ClientSocket> m_socket;
    FetchMachine m_machine;
    testsupport::ReceivedBytes m_received;
};

// A fetch over the Qt adapter with everything it shows recorded.
struct FetchProbe : public ActionSink {
    // Over the system's sockets, through system.
    explicit FetchProbe(Endpoint server, const SocketSystem& system = RealSocketSystem())
        : reporter(statuses), fetch(std::move(server), *this, system) {}

    void carryOut(const FetchAction& action) override {
        if (std::holds_alternative<action::FetchStarting>(action)) {
            ++starts;
        } else if (const auto* status = std::get_if<action::ShowStatus>(&action)) {
            statuses.push_back(status->text);
            if (onStatus) onStatus(statuses.back());
        } else if (const auto* page = std::get_if<action::HandOverPage>(&action)) {
            // The bytes the table was read from; a count that differs from them shows as a page of its own.
            const std::string& bytes = fetch.received();
            pages.push_back(page->bytes == bytes.size() ? bytes
                                                        : "(" + std::to_string(page->bytes) + " bytes handed over, " +
                                                              std::to_string(bytes.size()) + " received)");
        } else if (const auto* error = std::get_if<action::ReportError>(&action)) {
            reporter.reportError(error->text);
        } else if (std::holds_alternative<action::FetchEnded>(action)) {
            ends.push_back(End{statuses.size(), pages.size(), reporter.errors.size(), fetch.isConnected()});
        }
    }

    // What had happened when the fetch ended.
    struct End {
        std::size_t statuses;
        std::size_t pages;
        std::size_t errors;
        bool connected;
    };

    bool lastStatusIs(const std::string& utf8) const { return !statuses.empty() && statuses.back() == utf8; }

    std::vector<std::string> statuses;
    RecordingReporter reporter;
    QtFetch fetch;
    std::vector<std::string> pages;
    int starts = 0;
    std::vector<End> ends;
    std::function<void(const std::string&)> onStatus;
};

} // namespace varkon::fetch::testing
