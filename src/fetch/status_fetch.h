// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/client_socket.h"
#include "fetch/endpoint.h"
#include "fetch/fetch_machine.h"
#include "report/error_reporter.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <string>

namespace varkon::fetch {

// The fetch as Qt signals: the fetch's state machine over the Qt socket adapter (or another
// connection), fed by the refresh/stop command; the actions it shows become Qt signals and error
// reports. No widget is involved. The connection is the fetch's own: callers see the fetch's
// signals and state, never the socket.
class StatusFetch : public QObject, private ActionSink {
    Q_OBJECT
public:
    // Received text is bounded: a fetch whose received bytes would pass this many bytes is stopped.
    static constexpr std::size_t kMaxPageBytes = FetchMachine::kMaxPageBytes;

    // Over POSIX sockets through system (which must outlive the fetch); a timeout above zero gives each waiting stage that long.
    StatusFetch(Endpoint server, report::ErrorReporter& errors, QObject* parent = nullptr,
                const SocketSystem& system = RealSocketSystem(),
                std::chrono::seconds timeout = std::chrono::seconds(0));
    // Over another connection (a scripted network), which carries out the connection's actions and hands its events to events().
    StatusFetch(Endpoint server, report::ErrorReporter& errors, ActionSink& connection, QObject* parent = nullptr);
    ~StatusFetch() override;

    // The refresh/stop command: stops the active fetch, otherwise starts one (giving up a pending start).
    void refreshOrStop();
    // Gives the fetch up for the program's end: the connection is closed and nothing more is emitted or reported.
    void abandon();
    // True while connected to the server, from the connection until its end.
    bool isConnected() const { return m_machine.isConnected(); }
    // True while the server's name is looked up or the connection is attempted.
    bool isConnecting() const { return m_machine.isConnecting(); }
    // The bytes received in the current fetch; kept after a stop until the next connection.
    const std::string& pageBuffer() const { return m_machine.pageBuffer(); }
    // Whether the user stopped the fetch: set by a stop, cleared by a start.
    bool stoppedByUser() const { return m_machine.stoppedByUser(); }
    // The exact request bytes sent on every connection.
    const std::string& requestText() const { return m_machine.requestText(); }
    // Where the connection's events go.
    EventSink& events() { return m_machine; }

signals:
    // A start is about to open the connection: the list forgets its sort column.
    void fetchStarting();
    // A new status-bar text in UTF-8.
    void statusText(const std::string& utf8);
    // The whole response of a fetch that ended by the server's close with at least one byte; the received bytes are already emptied.
    void pageReceived(const std::string& page);
    // The running fetch has ended, once: after the server's close (and pageReceived), after a stop, or just before a failure's report. A start that gives up a pending one carries it on.
    void fetchEnded();

private:
    // The shown actions: FetchStarting, ShowStatus, HandOverPage, ReportError and FetchEnded.
    void carryOut(const FetchAction& action) override;

    report::ErrorReporter& m_errors;
    ClientSocket* m_socket = nullptr; // the fetch's own child, gone before the machine
    FetchMachine m_machine;
};

} // namespace varkon::fetch
