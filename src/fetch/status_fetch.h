// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/client_socket.h"
#include "fetch/endpoint.h"
#include "report/error_reporter.h"

#include <QObject>

#include <cstddef>
#include <string>

namespace varkon::fetch {

// One HTTP/1.0 exchange per start with the status server: connect, send the fixed GET
// request, collect everything until the server closes, then hand the bytes over. Every
// stage is reported as a status text; no widget is involved, so the window and the
// command-line program drive the same code on a Qt event loop. The socket is the
// fetch's own: callers see the fetch's signals and state, never the connection.
class StatusFetch : public QObject, private report::ErrorReporter {
    Q_OBJECT
public:
    // Received text is bounded: a fetch whose PageBuffer would pass this many bytes is stopped.
    static constexpr std::size_t kMaxPageBytes = std::size_t(256) << 20;

    // The connection reaches the system through system, which must outlive the fetch.
    StatusFetch(Endpoint server, report::ErrorReporter& errors, QObject* parent = nullptr,
                const SocketSystem& system = RealSocketSystem());

    // The refresh/stop command: stops the active fetch, otherwise starts one (giving up a pending start).
    void refreshOrStop();
    // Gives the fetch up for the program's end: the connection is closed and nothing more is emitted or reported.
    void abandon();
    // True while connected to the server, from the connection until its end.
    bool isConnected() const { return m_clientSocket.isActive(); }
    // True while the server's name is looked up or the connection is attempted.
    bool isConnecting() const { return m_clientSocket.isOpening(); }
    // PageBuffer: the bytes received in the current fetch; kept after a stop until the next connection.
    const std::string& pageBuffer() const { return m_pageBuffer; }
    // StoppedByUser: set by a stop, cleared by a start.
    bool stoppedByUser() const { return m_stoppedByUser; }
    // The exact request bytes sent on every connection.
    std::string requestText() const;

signals:
    // A start is about to open the connection: the list forgets its sort column.
    void fetchStarting();
    // A new status-bar text in Windows-1251 bytes.
    void statusText(const std::string& cp1251);
    // The whole response of a fetch that ended by the server's close with at least one byte; PageBuffer is already empty.
    void pageReceived(const std::string& page);
    // The running fetch has ended, once: after the server's close (and pageReceived), after a stop, or just before a failure's report. A start that gives up a pending one carries it on.
    void fetchEnded();

private slots:
    void ClientSocket1Connecting();
    void ClientSocket1Connect();
    void ClientSocket1Read();
    void ClientSocket1Disconnect();

private:
    // The socket's failures pass here: the fetch ends, then the report goes on to the program's reporter.
    void reportError(const std::string& message) override;
    void end();

    Endpoint m_server;
    report::ErrorReporter& m_errors;
    ClientSocket m_clientSocket;
    std::string m_pageBuffer;
    bool m_stoppedByUser = false;
    bool m_running = false;
    bool m_abandoned = false;
};

// The error text shown when a server's answer passes kMaxPageBytes, in Windows-1251 bytes.
std::string PageTooLargeText();

} // namespace varkon::fetch
