// SPDX-License-Identifier: MIT
#include "fetch/client_socket.h"

#include "text/codepage1251.h"
#include "text/qstring1251.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <iconv.h>
#include <langinfo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varkon::fetch {

namespace {

// One readAvailable call stops after this much even if a fast sender keeps the socket readable.
constexpr std::size_t kMaxReadPerCall = 8u << 20;
// Size of the buffer for one recv; a smaller count ends the read loop.
constexpr std::size_t kReadChunk = 64u << 10;

// Text in the encoding of the locale's character set (LC_CTYPE) as UTF-8; a byte that does
// not decode becomes '?'.
std::string LocaleTextToUtf8(std::string_view text) {
    const char* codeset = ::nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
    // If the character set is unknown to iconv, the text is returned unconverted.
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string input(text);
    // UTF-8 needs at most four bytes for a character, so ten input bytes get room for 44.
    std::string output(4 * input.size() + 4, '\0');
    char* from = input.data();
    std::size_t fromLeft = input.size();
    char* to = output.data();
    std::size_t toLeft = output.size();
    // iconv stops at the offending byte with both pointers moved up to it. The body writes one
    // '?', skips one byte and resumes; a different error ends the loop and leaves the rest out.
    while (fromLeft > 0 && ::iconv(converter, &from, &fromLeft, &to, &toLeft) == std::size_t(-1) &&
           (errno == EILSEQ || errno == EINVAL)) {
        *to++ = '?';
        --toLeft;
        ++from;
        --fromLeft;
    }
    ::iconv_close(converter);
    // toLeft is the unused tail, so this cuts the buffer to what was written.
    output.resize(output.size() - toLeft);
    return output;
}

// The system's message for an error number, as the user's locale words it, in Windows-1251.
std::string SystemMessage(int errorNumber) {
    return text::Utf8ToCp1251(LocaleTextToUtf8(std::strerror(errorNumber)));
}

} // namespace

// Maps errno values to the Winsock numbers shown in error texts; several causes can share one
// number.
int WinsockErrorCode(int errorNumber) {
    switch (errorNumber) {
    case ECONNREFUSED: return 10061;
    case ETIMEDOUT: return 10060;
    case ECONNRESET:
    case EPIPE: return 10054;
    case ECONNABORTED: return 10053;
    case ENETUNREACH: return 10051;
    case EHOSTUNREACH: return 10065;
    case ENETDOWN: return 10050;
    case EHOSTDOWN: return 10064;
    case EADDRNOTAVAIL: return 10049;
    case EAFNOSUPPORT: return 10047;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EMFILE: return 10024;
    case ENOTCONN: return 10057;
    case EACCES:
    case EPERM: return 10013;
    case EINVAL: return 10022;
    // Many classic errors keep their number in Winsock plus 10000: EBADF is 9 and gives 10009.
    default: return 10000 + errorNumber;
    }
}

// Strips trailing spaces and dots so that the code follows the words directly: "Connection reset
// by peer." with 10054 gives "Connection reset by peer (10054)".
std::string WindowsSocketErrorText(std::string_view message, int code, std::string_view api) {
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.remove_suffix(1);
    return "Windows socket error: " + std::string(message) + " (" + std::to_string(code) + "), on API '" +
           std::string(api) + "'";
}

std::string AsyncSocketErrorText(int code) {
    return "Asynchronous socket error " + std::to_string(code);
}

ClientSocket::ClientSocket(report::ErrorReporter& errors, QObject* parent, const SocketSystem& system)
    : QObject(parent), m_errors(errors), m_system(system) {
    setObjectName(QStringLiteral("clientSocket"));
}

ClientSocket::~ClientSocket() {
    abandonAttempt();
}

void ClientSocket::setHost(const std::string& host) {
    m_host = host;
}

void ClientSocket::setPort(quint16 port) {
    // Read in startConnection, so a change during the lookup still counts, whereas the host is
    // read in open().
    m_port = port;
}

// Starts the path from LookingUp through Connecting to Active. An active connection is left as it
// is; an unfinished attempt is given up and replaced.
void ClientSocket::open() {
    if (m_state == State::Active) return;
    abandonAttempt();
    m_state = State::LookingUp;
    // Copied after abandonAttempt has raised the number, so it belongs to this attempt.
    const quint64 attempt = m_attempt;
    // A fresh context per attempt; every result is checked against the attempt number,
    // so a given-up attempt never counts.
    QObject* context = new QObject(this);
    m_lookupContext = context;
    const QString host = QString::fromStdString(m_host);
    QHostAddress literal;
    if (literal.setAddress(host)) {
        QHostInfo info;
        info.setAddresses({literal});
        // A literal address needs no resolver, but its answer still comes through the event loop,
        // so open() returns before connecting is emitted.
        QTimer::singleShot(0, context, [this, attempt, info, context] {
            context->deleteLater();
            lookupFinished(attempt, info);
        });
    } else {
        // Tells abandonAttempt to leave the context alive until the resolver answers.
        m_nameLookupPending = true;
        m_system.lookupHost(host, context, [this, attempt, context](const QHostInfo& info) {
            context->deleteLater();
            lookupFinished(attempt, info);
        });
    }
}

// Only an active connection reports disconnected. The signal comes after the cleanup, so a slot
// may call open() again.
void ClientSocket::close() {
    if (m_state == State::Active) {
        abandonAttempt();
        emit disconnected();
        return;
    }
    abandonAttempt();
}

// The common way back to Idle, without a signal. Raising the number makes outstanding callbacks
// stale: one that captured 4 no longer matches 5.
void ClientSocket::abandonAttempt() {
    ++m_attempt;
    // Qt 6.4 leaks the slot of a name lookup whose context dies before the answer, so
    // such a context lives on until the answer comes, which the attempt number then ignores.
    if (m_lookupContext && !m_nameLookupPending) delete m_lookupContext;
    m_lookupContext = nullptr;
    m_nameLookupPending = false;
    releaseDescriptor();
    m_state = State::Idle;
}

void ClientSocket::releaseDescriptor() {
    // This can run inside a notifier's own signal, hence deleteLater. The notifiers are disabled
    // before the descriptor is closed, so they do not watch a number the system may reuse.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_descriptor >= 0) {
        m_system.close(m_descriptor);
        m_descriptor = -1;
    }
    // Unsent text and a held-back error belong to the old connection and must not reach the next
    // one.
    m_pendingOutput.clear();
    m_pendingReadError = 0;
    m_peerAddress.clear();
}

void ClientSocket::lookupFinished(quint64 attempt, const QHostInfo& info) {
    if (attempt != m_attempt || m_state != State::LookingUp) return;
    // The callback has already scheduled the context for deletion; clearing the pointer keeps
    // abandonAttempt from deleting it as well.
    m_lookupContext = nullptr;
    m_nameLookupPending = false;

    const QList<QHostAddress> addresses = info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{};
    const QHostAddress* chosen = nullptr;
    // IPv4 is preferred whatever the order: from an IPv6 address followed by an IPv4 one, the
    // second is taken. Only the chosen address is tried.
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = &address;
            break;
        }
    }
    for (const QHostAddress& address : addresses) {
        if (chosen) break;
        if (address.protocol() == QAbstractSocket::IPv6Protocol) chosen = &address;
    }
    if (!chosen) {
        // Set before the report, so that a call back into the socket from there finds it idle.
        m_state = State::Idle;
        const QString reason =
            info.error() == QHostInfo::NoError ? QStringLiteral("No address for the host") : info.errorString();
        m_errors.reportError(WindowsSocketErrorText(text::ToCp1251(reason), kLookupFailedCode, "ASync Lookup"));
        return;
    }
    const QHostAddress address = *chosen;
    m_state = State::Connecting;
    emit connecting();
    // A slot of connecting may have closed or reopened the socket; going on would connect for an
    // attempt already given up.
    if (attempt != m_attempt || m_state != State::Connecting) return;
    startConnection(address);
}

void ClientSocket::startConnection(const QHostAddress& address) {
    // Large enough for either address family, and zeroed so that fields not set below are 0.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(m_port);
        // toIPv4Address returns host byte order and needs htonl, while the IPv6 bytes are already
        // in network order and are copied unchanged.
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(m_port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        v6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    }
    // Non-blocking, so that connect does not hold up the event loop.
    m_descriptor = m_system.socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0) {
        failConnection(errno);
        return;
    }
    // Interrupted, the connection goes on in the background as if it were in progress.
    const int result = m_system.connect(m_descriptor, reinterpret_cast<const sockaddr*>(&storage), length);
    // errno is saved at once, before another call can change it.
    const int error = result < 0 ? errno : 0;
    if (error != 0 && error != EINPROGRESS && error != EINTR) {
        failConnection(error);
        return;
    }
    // An immediate success also waits for this notifier, so connected is emitted from onWritable
    // in either case.
    m_writeNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &ClientSocket::onWritable);
}

// Cleans up before reporting, so the descriptor is already closed when the error is shown.
void ClientSocket::failConnection(int errorNumber) {
    abandonAttempt();
    m_errors.reportError(AsyncSocketErrorText(WinsockErrorCode(errorNumber)));
}

void ClientSocket::failOnApi(int errorNumber, const char* api) {
    // Read first, because abandonAttempt resets the state.
    const bool wasActive = m_state == State::Active;
    abandonAttempt();
    if (wasActive) emit disconnected();
    m_errors.reportError(WindowsSocketErrorText(SystemMessage(errorNumber), WinsockErrorCode(errorNumber), api));
}

// Serves two phases: while connecting, writability means that the attempt has an outcome; once
// active, it means that queued output can go on.
void ClientSocket::onWritable() {
    if (m_state == State::Active) {
        flushPendingOutput();
        return;
    }
    if (m_state != State::Connecting) return;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the result of a non-blocking connect, with 0 for success.
    if (m_system.getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &size) < 0) error = errno;
    if (error == EINPROGRESS || error == EALREADY || error == EINTR) return;
    if (error != 0) {
        failConnection(error);
        return;
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (m_system.getpeername(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) < 0) {
        // Not connected after all: the attempt failed without SO_ERROR saying so.
        const int peerError = errno;
        failConnection(peerError == ENOTCONN ? ECONNREFUSED : peerError);
        return;
    }
    m_peerAddress = QHostAddress(reinterpret_cast<const sockaddr*>(&peer)).toString().toStdString();
    // A connected socket is writable most of the time and would keep firing; sendText enables the
    // notifier again when output is left over.
    m_writeNotifier->setEnabled(false);
    m_readNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &ClientSocket::onReadable);
    // Set before the signal, so that a slot of connected can already call sendText.
    m_state = State::Active;
    emit connected();
}

void ClientSocket::onReadable() {
    if (m_state != State::Active) return;
    // Like the Windows Sockets read notice, the next one comes only after a read.
    m_readNotifier->setEnabled(false);
    if (m_pendingReadError == 0) {
        char probe;
        // Peeking leaves the byte for readAvailable. A result of 0 means the peer has closed,
        // which becomes disconnected instead of dataAvailable.
        const ssize_t peeked = m_system.recv(m_descriptor, &probe, 1, MSG_PEEK);
        const int peekError = peeked < 0 ? errno : 0;
        if (peeked == 0) {
            abandonAttempt();
            emit disconnected();
            return;
        }
        if (peeked < 0) {
            if (peekError == EAGAIN || peekError == EWOULDBLOCK || peekError == EINTR) {
                m_readNotifier->setEnabled(true);
                return;
            }
            // Kept for readAvailable, which reports it as a failed recv when the receiver of
            // dataAvailable reads.
            m_pendingReadError = peekError;
        }
    }
    emit dataAvailable();
}

// An empty string means nothing to read or no connection; nullopt means that the failure has been
// reported and the connection dropped.
std::optional<std::string> ClientSocket::readAvailable() {
    if (m_state != State::Active) return std::string{};
    std::string received;
    int error = m_pendingReadError;
    // Taken over and cleared; if it was set, the loop is skipped and the failure is handled below.
    m_pendingReadError = 0;
    // One chunk for the socket's life: a read costs no allocation or zero-filling of a whole chunk.
    if (m_readChunk.empty()) m_readChunk.resize(kReadChunk);
    // The limit is checked before each chunk, so the result can exceed it by less than one chunk.
    while (error == 0 && received.size() < kMaxReadPerCall) {
        const ssize_t count = m_system.recv(m_descriptor, m_readChunk.data(), m_readChunk.size(), 0);
        if (count < 0) {
            const int recvError = errno;
            if (recvError == EINTR) continue;
            if (recvError != EAGAIN && recvError != EWOULDBLOCK) error = recvError;
            break;
        }
        received.append(m_readChunk.data(), std::size_t(count));
        // A short count, including 0 after the peer's close, ends the read; the close is then
        // noticed by the next peek in onReadable.
        if (std::size_t(count) < m_readChunk.size()) break;
    }
    if (error != 0 && received.empty()) {
        failOnApi(error, "recv");
        return std::nullopt;
    }
    if (error != 0) {
        // Deliver what arrived first; the failure follows as the next read.
        m_pendingReadError = error;
        // Guards the delayed signal against a close and reopen before the timer fires.
        const quint64 attempt = m_attempt;
        QTimer::singleShot(0, this, [this, attempt] {
            if (attempt == m_attempt && m_state == State::Active) emit dataAvailable();
        });
        return received;
    }
    // Ends the pause begun in onReadable; without it no further data would be announced.
    m_readNotifier->setEnabled(true);
    return received;
}

// True means sent or queued, not received by the peer.
bool ClientSocket::sendText(std::string_view text) {
    if (m_state != State::Active) return false;
    // New text goes behind what is still waiting, or the bytes would leave out of order.
    if (!m_pendingOutput.empty()) {
        m_pendingOutput.append(text);
        return true;
    }
    ssize_t sent;
    int sendError;
    do {
        // MSG_NOSIGNAL makes a send to a closed connection return EPIPE instead of raising
        // SIGPIPE.
        sent = m_system.send(m_descriptor, text.data(), text.size(), MSG_NOSIGNAL);
        sendError = sent < 0 ? errno : 0;
    } while (sendError == EINTR);
    if (sent < 0) {
        if (sendError != EAGAIN && sendError != EWOULDBLOCK) {
            failOnApi(sendError, "send");
            return false;
        }
        // A full send buffer counts as nothing sent, so the whole text is queued below.
        sent = 0;
    }
    if (std::size_t(sent) < text.size()) {
        // If 60 of 100 bytes were accepted, the last 40 wait here for onWritable.
        m_pendingOutput.assign(text.substr(std::size_t(sent)));
        m_writeNotifier->setEnabled(true);
    }
    return true;
}

void ClientSocket::flushPendingOutput() {
    while (!m_pendingOutput.empty()) {
        const ssize_t sent = m_system.send(m_descriptor, m_pendingOutput.data(), m_pendingOutput.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            const int sendError = errno;
            if (sendError == EINTR) continue;
            // The notifier stays enabled, so the rest goes out at the next writable notice.
            if (sendError == EAGAIN || sendError == EWOULDBLOCK) return;
            failOnApi(sendError, "send");
            // failOnApi has already cleared the queue and the notifier, so neither may be touched
            // after it.
            return;
        }
        m_pendingOutput.erase(0, std::size_t(sent));
    }
    // Nothing is left to send, and an enabled notifier would keep firing.
    m_writeNotifier->setEnabled(false);
}

} // namespace varkon::fetch
