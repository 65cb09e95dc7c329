// SPDX-License-Identifier: MIT
#include "qt/fetch/client_socket.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <iconv.h>
#include <langinfo.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

namespace varkon::fetch {

namespace {

// One read notice stops after this much even if a fast sender keeps the socket readable.
constexpr std::size_t kMaxReadPerCall = 8u << 20;
// The most bytes of one Received event when the receiver lends no room of its own.
constexpr std::size_t kReadChunk = 256u << 10;

// Text in the encoding of the locale's character set (LC_CTYPE) as UTF-8; a byte that does
// not decode becomes '?'.
std::string LocaleTextToUtf8(std::string_view text) {
    const char* codeset = ::nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string input(text);
    std::string output(4 * input.size() + 4, '\0');
    char* from = input.data();
    std::size_t fromLeft = input.size();
    char* to = output.data();
    std::size_t toLeft = output.size();
    while (fromLeft > 0 && ::iconv(converter, &from, &fromLeft, &to, &toLeft) == std::size_t(-1) &&
           (errno == EILSEQ || errno == EINVAL)) {
        *to++ = '?';
        --toLeft;
        ++from;
        --fromLeft;
    }
    ::iconv_close(converter);
    output.resize(output.size() - toLeft);
    return output;
}

// An address in its usual text form ("192.0.2.10", "::1", "fe80::1%2" with its scope).
std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return text;
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    std::string result = text;
    if (v6.sin6_scope_id != 0) {
        result += '%';
        result += std::to_string(v6.sin6_scope_id);
    }
    return result;
}

// The socket address for the text form of AddressText and a port; false when text is no address.
bool SocketAddress(const std::string& text, std::uint16_t port, sockaddr_storage& storage, socklen_t& length) {
    storage = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    const std::size_t percent = text.find('%');
    if (::inet_pton(AF_INET6, text.substr(0, percent).c_str(), &v6->sin6_addr) != 1) return false;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    if (percent != std::string::npos)
        v6->sin6_scope_id = std::uint32_t(std::strtoul(text.c_str() + percent + 1, nullptr, 10));
    length = sizeof(sockaddr_in6);
    return true;
}

// Why a lookup found no address, in the words of Qt's own lookup (and its translations).
std::string LookupFailureMessage(const ResolvedHost& answer) {
    if (answer.error == 0) return "No address for the host";
    if (answer.error == EAI_NONAME || answer.error == EAI_FAIL
#ifdef EAI_NODATA
        || answer.error == EAI_NODATA
#endif
    )
        return QCoreApplication::translate("QHostInfoAgent", "Host not found").toStdString();
    return LocaleTextToUtf8(::gai_strerror(answer.error));
}

} // namespace

// Carries a lookup's answer from its thread to the socket while the socket still waits for it.
struct ClientSocket::LookupRelay {
    std::mutex mutex;
    ClientSocket* socket = nullptr; // cleared when the attempt is given up or the socket goes
};

std::string SystemMessage(int errorNumber) {
    return LocaleTextToUtf8(std::strerror(errorNumber));
}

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
    default: return 10000 + errorNumber;
    }
}

ClientSocket::ClientSocket(QObject* parent, const SocketSystem& system) : QObject(parent), m_system(system) {
    setObjectName(QStringLiteral("clientSocket"));
}

ClientSocket::~ClientSocket() {
    release();
}

void ClientSocket::carryOut(const FetchAction& action) {
    if (const auto* lookUpAction = std::get_if<action::LookUp>(&action)) {
        lookUp(*lookUpAction);
    } else if (const auto* connect = std::get_if<action::Connect>(&action)) {
        connectTo(*connect);
    } else if (const auto* send = std::get_if<action::Send>(&action)) {
        sendBytes(*send);
    } else if (const auto* close = std::get_if<action::Close>(&action)) {
        if (close->attempt == m_attempt) release();
    } else if (const auto* start = std::get_if<action::StartTimer>(&action)) {
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setSingleShot(true);
            // A coarse timer may fire up to 5% early; the machine sets it again for what is left.
            m_timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_timer, &QTimer::timeout, this, [this] { deliver(event::TimedOut{}); });
        }
        m_timer->start(start->after);
    } else if (std::holds_alternative<action::StopTimer>(action)) {
        if (m_timer) m_timer->stop();
    }
}

void ClientSocket::deliver(const FetchEvent& event) {
    if (m_events) m_events->handle(event);
}

void ClientSocket::release() {
    if (m_lookup) {
        const std::lock_guard lock(m_lookup->mutex);
        m_lookup->socket = nullptr;
    }
    m_lookup.reset();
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
    m_pendingOutput.clear();
    m_pendingReadError = 0;
    m_state = State::Idle;
}

void ClientSocket::lookUp(const action::LookUp& lookUp) {
    release();
    m_attempt = lookUp.attempt;
    m_state = State::LookingUp;
    const Attempt attempt = lookUp.attempt;
    sockaddr_storage literal;
    socklen_t length = 0;
    if (SocketAddress(lookUp.host, 0, literal, length)) {
        // An address needs no lookup, but its answer comes later all the same, as a lookup's would.
        ResolvedHost answer;
        answer.addresses.push_back(literal);
        QTimer::singleShot(0, this, [this, attempt, answer] { lookupFinished(attempt, answer); });
        return;
    }
    auto relay = std::make_shared<LookupRelay>();
    relay->socket = this;
    m_lookup = relay;
    std::thread([relay, resolve = m_system.resolve, host = lookUp.host, attempt] {
        ResolvedHost answer = resolve(host);
        const std::lock_guard lock(relay->mutex);
        if (!relay->socket) return;
        ClientSocket* socket = relay->socket;
        QMetaObject::invokeMethod(
            socket, [socket, attempt, answer = std::move(answer)] { socket->lookupFinished(attempt, answer); },
            Qt::QueuedConnection);
    }).detach();
}

void ClientSocket::lookupFinished(Attempt attempt, const ResolvedHost& answer) {
    if (!isCurrent(attempt, State::LookingUp)) return;
    m_lookup.reset();
    const sockaddr_storage* chosen = nullptr;
    for (int family : {AF_INET, AF_INET6}) {
        for (const sockaddr_storage& address : answer.addresses) {
            if (!chosen && address.ss_family == family) chosen = &address;
        }
    }
    if (!chosen) {
        const std::string message = LookupFailureMessage(answer);
        release();
        deliver(event::LookupFailed{attempt, message});
        return;
    }
    deliver(event::LookupDone{attempt, AddressText(*chosen)});
}

void ClientSocket::connectTo(const action::Connect& connect) {
    if (!isCurrent(connect.attempt, State::LookingUp)) return;
    m_state = State::Connecting;
    sockaddr_storage storage;
    socklen_t length = 0;
    if (!SocketAddress(connect.address, connect.port, storage, length)) {
        failConnection(EAFNOSUPPORT);
        return;
    }
    m_descriptor = m_system.socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0) {
        failConnection(errno);
        return;
    }
    // Interrupted, the connection goes on in the background as if it were in progress.
    const int result = m_system.connect(m_descriptor, reinterpret_cast<const sockaddr*>(&storage), length);
    const int error = result < 0 ? errno : 0;
    if (error != 0 && error != EINPROGRESS && error != EINTR) {
        failConnection(error);
        return;
    }
    m_writeNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    QObject::connect(m_writeNotifier, &QSocketNotifier::activated, this, &ClientSocket::onWritable);
}

// The attempt is released before the event goes out, so that whatever the event leads to may open the next one.
void ClientSocket::failConnection(int errorNumber) {
    const Attempt attempt = m_attempt;
    release();
    deliver(event::ConnectFailed{attempt, WinsockErrorCode(errorNumber)});
}

void ClientSocket::failOnApi(int errorNumber, Operation operation) {
    const Attempt attempt = m_attempt;
    release();
    deliver(event::CallFailed{attempt, WinsockErrorCode(errorNumber), SystemMessage(errorNumber), operation});
}

void ClientSocket::onWritable() {
    if (m_state == State::Active) {
        flushPendingOutput();
        return;
    }
    if (m_state != State::Connecting) return;
    int error = 0;
    socklen_t size = sizeof error;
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
    m_writeNotifier->setEnabled(false);
    m_readNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, this, &ClientSocket::onReadable);
    m_state = State::Active;
    deliver(event::Connected{m_attempt, AddressText(peer)});
}

void ClientSocket::onReadable() {
    if (m_state != State::Active) return;
    const Attempt attempt = m_attempt;
    // Like the Windows Sockets read notice, the next one comes only after a read.
    m_readNotifier->setEnabled(false);
    char probe;
    const ssize_t peeked = m_system.recv(m_descriptor, &probe, 1, MSG_PEEK);
    const int peekError = peeked < 0 ? errno : 0;
    if (peeked == 0) {
        release();
        deliver(event::PeerClosed{attempt});
        return;
    }
    if (peeked < 0) {
        if (peekError == EAGAIN || peekError == EWOULDBLOCK || peekError == EINTR) {
            m_readNotifier->setEnabled(true);
            return;
        }
        failOnApi(peekError, Operation::Receive);
        return;
    }
    std::size_t total = 0;
    int error = 0;
    bool drained = false;
    while (!drained && total < kMaxReadPerCall) {
        // Straight into the receiver's buffer when it lends one, otherwise into one chunk for the socket's life (a
        // read then costs no allocation or zero-filling).
        std::span<char> room = m_events ? m_events->receiveRoom() : std::span<char>();
        if (room.empty()) {
            if (m_readChunk.empty()) m_readChunk.resize(kReadChunk);
            room = m_readChunk;
        }
        std::size_t filled = 0;
        while (!drained && filled < room.size()) {
            const ssize_t count = m_system.recv(m_descriptor, room.data() + filled, room.size() - filled, 0);
            if (count < 0) {
                const int recvError = errno;
                if (recvError == EINTR) continue;
                if (recvError != EAGAIN && recvError != EWOULDBLOCK) error = recvError;
                drained = true;
                break;
            }
            // A short read has taken all there was (or the close, which the next notice's peek reports).
            drained = std::size_t(count) < room.size() - filled;
            filled += std::size_t(count);
        }
        if (filled == 0) break;
        total += filled;
        deliver(event::Received{attempt, std::string_view(room.data(), filled)});
        if (!isCurrent(attempt, State::Active)) return;
    }
    if (error != 0 && total == 0) {
        failOnApi(error, Operation::Receive);
        return;
    }
    if (error != 0) {
        // What arrived first has been delivered; the failure follows as the next read.
        m_pendingReadError = error;
        QTimer::singleShot(0, this, [this, attempt] { failPendingRead(attempt); });
        return;
    }
    m_readNotifier->setEnabled(true);
}

void ClientSocket::failPendingRead(Attempt attempt) {
    if (!isCurrent(attempt, State::Active) || m_pendingReadError == 0) return;
    failOnApi(m_pendingReadError, Operation::Receive);
}

void ClientSocket::sendBytes(const action::Send& send) {
    if (!isCurrent(send.attempt, State::Active)) return;
    if (!m_pendingOutput.empty()) {
        m_pendingOutput.append(send.bytes);
        return;
    }
    ssize_t sent;
    int sendError;
    do {
        sent = m_system.send(m_descriptor, send.bytes.data(), send.bytes.size(), MSG_NOSIGNAL);
        sendError = sent < 0 ? errno : 0;
    } while (sendError == EINTR);
    if (sent < 0) {
        if (sendError != EAGAIN && sendError != EWOULDBLOCK) {
            failOnApi(sendError, Operation::Send);
            return;
        }
        sent = 0;
    }
    if (std::size_t(sent) < send.bytes.size()) {
        m_pendingOutput.assign(send.bytes, std::size_t(sent));
        m_writeNotifier->setEnabled(true);
    }
}

void ClientSocket::flushPendingOutput() {
    while (!m_pendingOutput.empty()) {
        const ssize_t sent = m_system.send(m_descriptor, m_pendingOutput.data(), m_pendingOutput.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            const int sendError = errno;
            if (sendError == EINTR) continue;
            if (sendError == EAGAIN || sendError == EWOULDBLOCK) return;
            failOnApi(sendError, Operation::Send);
            return;
        }
        m_pendingOutput.erase(0, std::size_t(sent));
    }
    m_writeNotifier->setEnabled(false);
}

} // namespace varkon::fetch
