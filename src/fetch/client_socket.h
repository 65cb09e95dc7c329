// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/socket_system.h"
#include "report/error_reporter.h"

#include <QObject>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QHostAddress;
class QHostInfo;
class QSocketNotifier;

namespace varkon::fetch {

// A non-blocking TCP client driven by the Qt event loop: the one connection the fetch
// uses. Opening returns at once; the host is looked up in the background and every
// later stage arrives as a signal on the thread that owns the socket. Failures become
// the program's socket error texts, with Windows Sockets error codes, and go to the
// ErrorReporter; the socket is idle again before the report, so a nested event loop
// inside the report may start the next attempt.
class ClientSocket : public QObject {
    Q_OBJECT
public:
    // Every system call goes through system, which must outlive the socket.
    explicit ClientSocket(report::ErrorReporter& errors, QObject* parent = nullptr,
                          const SocketSystem& system = RealSocketSystem());
    ~ClientSocket() override;

    // The host name or address literal the next open() connects to.
    void setHost(const std::string& host);
    // The TCP port the next open() connects to.
    void setPort(quint16 port);

    // Starts a lookup and connection and returns at once; gives up a pending attempt first; does nothing while active.
    void open();
    // Active: closes and emits disconnected() before returning; opening: gives up the attempt without any signal.
    void close();
    // True from just before connected() until just before disconnected().
    bool isActive() const { return m_state == State::Active; }
    // True while a lookup or a connection attempt is pending.
    bool isOpening() const { return m_state == State::LookingUp || m_state == State::Connecting; }
    // The connected peer's address in its usual text form ("127.0.0.1", "::1"); "" when not active.
    const std::string& peerAddressText() const { return m_peerAddress; }

    // Every byte available now; nullopt when receiving failed, after disconnected() and the error report have run.
    std::optional<std::string> readAvailable();
    // Sends text with one send call (a remainder the system does not take is sent later); false when sending failed, after disconnected() and the error report have run.
    bool sendText(std::string_view text);

signals:
    // The lookup succeeded; the TCP connection is attempted right after this returns.
    void connecting();
    // The connection is made and the socket is active.
    void connected();
    // Data has arrived (or a receive error is waiting); the handler reads with readAvailable().
    void dataAvailable();
    // The connection ended: the server closed, the program closed, or a receive or send failed.
    void disconnected();

private:
    enum class State { Idle, LookingUp, Connecting, Active };

    void lookupFinished(quint64 attempt, const QHostInfo& info);
    void startConnection(const QHostAddress& address);
    void onWritable();
    void onReadable();
    void flushPendingOutput();
    void abandonAttempt();
    void releaseDescriptor();
    void failConnection(int errorNumber);
    void failOnApi(int errorNumber, const char* api);

    report::ErrorReporter& m_errors;
    const SocketSystem& m_system;
    std::string m_host;
    quint16 m_port = 0;
    State m_state = State::Idle;
    quint64 m_attempt = 0;
    QObject* m_lookupContext = nullptr;
    bool m_nameLookupPending = false;
    int m_descriptor = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    std::vector<char> m_readChunk;
    std::string m_pendingOutput;
    int m_pendingReadError = 0;
    std::string m_peerAddress;
};

// The Windows Sockets error code for a system error number (ECONNREFUSED is 10061, ...).
int WinsockErrorCode(int errorNumber);

// "Windows socket error: <message> (<code>), on API '<api>'" with trailing blanks and periods cut from message.
std::string WindowsSocketErrorText(std::string_view message, int code, std::string_view api);

// "Asynchronous socket error <code>".
std::string AsyncSocketErrorText(int code);

// The Windows Sockets code of a failed host lookup (host not found).
inline constexpr int kLookupFailedCode = 11001;

} // namespace varkon::fetch
