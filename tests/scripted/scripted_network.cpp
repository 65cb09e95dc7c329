// SPDX-License-Identifier: MIT
#include "scripted_network.h"

#include <QHostAddress>
#include <QHostInfo>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace varkon::testsupport {

ScriptedNetwork::ScriptedNetwork() {
    m_system.socket = [this](int, int, int) -> int {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) < 0) return -1;
        ScriptedConnection connection;
        connection.client = ends[0];
        connection.server = ends[1];
        m_connections.push_back(std::move(connection));
        return ends[0];
    };
    m_system.connect = [this](int descriptor, const sockaddr* address, socklen_t length) -> int {
        ScriptedConnection* connection = byClient(descriptor);
        if (!connection) {
            errno = EBADF;
            return -1;
        }
        connection->peerAddress = QHostAddress(address).toString().toStdString();
        connection->peerLength = std::min<socklen_t>(length, sizeof connection->peer);
        std::memcpy(&connection->peer, address, connection->peerLength);
        errno = EINPROGRESS;
        return -1;
    };
    m_system.getsockopt = [this](int descriptor, int level, int name, void* value, socklen_t* length) -> int {
        ScriptedConnection* connection = byClient(descriptor);
        if (!connection || level != SOL_SOCKET || name != SO_ERROR || *length < socklen_t(sizeof(int)))
            return ::getsockopt(descriptor, level, name, value, length);
        int error = 0;
        switch (connection->outcome) {
        case ConnectOutcome::Pending: error = EINPROGRESS; break;
        case ConnectOutcome::Connected: error = 0; break;
        case ConnectOutcome::Refused: error = ECONNREFUSED; break;
        case ConnectOutcome::TimedOut: error = ETIMEDOUT; break;
        }
        std::memcpy(value, &error, sizeof error);
        *length = sizeof error;
        return 0;
    };
    m_system.getpeername = [this](int descriptor, sockaddr* address, socklen_t* length) -> int {
        ScriptedConnection* connection = byClient(descriptor);
        if (!connection || connection->outcome != ConnectOutcome::Connected) {
            errno = ENOTCONN;
            return -1;
        }
        std::memcpy(address, &connection->peer, std::min(*length, connection->peerLength));
        *length = connection->peerLength;
        return 0;
    };
    m_system.send = [this](int descriptor, const void* bytes, std::size_t size, int flags) -> ssize_t {
        ScriptedConnection* connection = byClient(descriptor);
        if (connection && connection->sendFailure != 0) {
            errno = connection->sendFailure;
            return -1;
        }
        if (connection && connection->sendLimit > 0) {
            size = std::min(size, connection->sendLimit);
            connection->sendLimit = 0;
        }
        return ::send(descriptor, bytes, size, flags);
    };
    m_system.recv = [this](int descriptor, void* bytes, std::size_t size, int flags) -> ssize_t {
        const ssize_t count = ::recv(descriptor, bytes, size, flags);
        ScriptedConnection* connection = byClient(descriptor);
        if (count == 0 && size > 0 && connection && connection->reset) {
            errno = ECONNRESET;
            return -1;
        }
        return count;
    };
    m_system.close = [this](int descriptor) -> int {
        if (ScriptedConnection* connection = byClient(descriptor)) {
            collect(*connection);
            if (connection->server >= 0) ::close(connection->server);
            connection->server = -1;
            connection->client = -1;
        }
        return ::close(descriptor);
    };
    m_system.lookupHost = [this](const QString&, QObject* context, std::function<void(const QHostInfo&)> done) {
        m_lookups.push_back(Lookup{context, std::move(done)});
    };
}

ScriptedNetwork::~ScriptedNetwork() {
    for (ScriptedConnection& connection : m_connections) {
        if (connection.server >= 0) ::close(connection.server);
        if (connection.client >= 0) ::close(connection.client);
    }
}

bool ScriptedNetwork::answerLookup(bool found) {
    if (m_lookups.empty()) return false;
    Lookup lookup = std::move(m_lookups.front());
    m_lookups.pop_front();
    if (!lookup.context) return true;
    QHostInfo info;
    if (found) {
        info.setAddresses({QHostAddress(QString::fromStdString(m_address))});
    } else {
        info.setError(QHostInfo::HostNotFound);
        info.setErrorString(QStringLiteral("Host not found"));
    }
    lookup.done(info);
    return true;
}

ScriptedConnection* ScriptedNetwork::byClient(int descriptor) {
    for (ScriptedConnection& connection : m_connections) {
        if (connection.client == descriptor) return &connection;
    }
    return nullptr;
}

ScriptedConnection* ScriptedNetwork::current() {
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        if (it->client >= 0) return &*it;
    }
    return nullptr;
}

std::size_t ScriptedNetwork::openConnections() const {
    return std::size_t(std::count_if(m_connections.begin(), m_connections.end(),
                                     [](const ScriptedConnection& connection) { return connection.client >= 0; }));
}

bool ScriptedNetwork::completeConnect(ConnectOutcome outcome) {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Pending) return false;
    connection->outcome = outcome;
    return true;
}

bool ScriptedNetwork::serverSend(const std::string& bytes) {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || connection->server < 0) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t sent = ::send(connection->server, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += std::size_t(sent);
    }
    connection->sent.append(bytes, 0, at);
    return at == bytes.size();
}

bool ScriptedNetwork::serverClose() {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || connection->server < 0) return false;
    collect(*connection);
    ::close(connection->server);
    connection->server = -1;
    connection->closedByServer = true;
    return true;
}

bool ScriptedNetwork::serverReset() {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || connection->server < 0) return false;
    collect(*connection);
    ::close(connection->server);
    connection->server = -1;
    connection->reset = true;
    return true;
}

bool ScriptedNetwork::failSends(int errorNumber) {
    ScriptedConnection* connection = current();
    if (!connection) return false;
    connection->sendFailure = errorNumber;
    return true;
}

bool ScriptedNetwork::limitNextSend(std::size_t bytes) {
    ScriptedConnection* connection = current();
    if (!connection) return false;
    connection->sendLimit = bytes;
    return true;
}

void ScriptedNetwork::collectRequest() {
    if (ScriptedConnection* connection = current()) collect(*connection);
}

void ScriptedNetwork::collect(ScriptedConnection& connection) {
    if (connection.server < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(connection.server, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        connection.request.append(buffer, std::size_t(count));
    }
}

} // namespace varkon::testsupport
