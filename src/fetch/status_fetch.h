#pragma once

#include "fetch/client_socket.h"
#include "fetch/endpoint.h"
#include "fetch/error_reporter.h"

#include <QObject>

#include <cstddef>
#include <string>

namespace varkon::fetch {

// One HTTP/1.0 exchange per start with the status server: connect, send the fixed GET
// request, collect everything until the server closes, then hand the bytes over. Every
// stage is reported as a status text; no widget is involved, so the window and the
// command-line program drive the same code on a Qt event loop.
class StatusFetch : public QObject {
    Q_OBJECT
public:
    // Received text is bounded: a fetch whose PageBuffer would pass this many bytes is stopped.
    static constexpr std::size_t kMaxPageBytes = std::size_t(256) << 20;

    StatusFetch(Endpoint server, ErrorReporter& errors, QObject* parent = nullptr);

    // The refresh/stop command: stops the active fetch, otherwise starts one (giving up a pending start).
    void N1Click();
    ClientSocket& clientSocket() { return m_clientSocket; }
    // PageBuffer: the bytes received in the current fetch; kept after a stop until the next connection.
    const std::string& pageBuffer() const { return m_pageBuffer; }
    // StoppedByUser: set by a stop, cleared by a start.
    bool stoppedByUser() const { return m_stoppedByUser; }
    const Endpoint& server() const { return m_server; }
    // The exact request bytes sent on every connection.
    std::string requestText() const;

signals:
    // A start is about to open the connection: the list forgets its sort column.
    void fetchStarting();
    // A new status-bar text in Windows-1251 bytes.
    void statusText(const std::string& cp1251);
    // The whole response of a fetch that ended by the server's close with at least one byte; PageBuffer is already empty.
    void pageReceived(const std::string& page);

private slots:
    void ClientSocket1Connecting();
    void ClientSocket1Connect();
    void ClientSocket1Read();
    void ClientSocket1Disconnect();

private:
    Endpoint m_server;
    ErrorReporter& m_errors;
    ClientSocket m_clientSocket;
    std::string m_pageBuffer;
    bool m_stoppedByUser = false;
};

// The error text shown when a server's answer passes kMaxPageBytes, in Windows-1251 bytes.
std::string PageTooLargeText();

} // namespace varkon::fetch
