// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/socket_system.h"

#include <QObject>
#include <QPointer>

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QHostInfo;

// A network played from a script instead of the wire, behind the client socket's table of
// system calls. Every connection is a real local socket pair, so descriptors, readiness and
// the Qt event loop behave as they do on a TCP connection; the script decides when the
// lookup answers, how the connection attempt ends, what the server sends and how it ends.
// Nothing here waits: one pass of the event loop delivers whatever the script has done.
namespace varkon::testsupport {

// How a connection attempt ends.
enum class ConnectOutcome { Pending, Connected, Refused, TimedOut };

// One connection the client has opened, as the script sees it.
struct ScriptedConnection {
    int client = -1;         // the client's descriptor; -1 once the client has closed it
    int server = -1;         // the server's end; -1 once the server has closed or reset
    std::string peerAddress; // the address the client connected to, in its usual text form
    ConnectOutcome outcome = ConnectOutcome::Pending;
    std::string sent;            // every byte the server has sent
    std::string request;         // every byte the client has sent
    bool closedByServer = false; // an orderly close
    bool reset = false;          // the server reset the connection
    int sendFailure = 0;         // errno of every send once armed
    std::size_t sendLimit = 0;   // > 0: the next send takes at most this many bytes
    sockaddr_storage peer{};     // the address the client connected to, as it passed it
    socklen_t peerLength = 0;
};

class ScriptedNetwork {
public:
    ScriptedNetwork();
    ~ScriptedNetwork();
    ScriptedNetwork(const ScriptedNetwork&) = delete;
    ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

    // The table to give the client socket; valid while this network lives.
    const fetch::SocketSystem& system() const { return m_system; }

    // Every name looked up: the address a successful lookup gives.
    void setAddress(std::string address) { m_address = std::move(address); }
    // Name lookups asked for and not yet answered, oldest first (a given-up one stays until answered).
    std::size_t pendingLookups() const { return m_lookups.size(); }
    // Answers the oldest pending lookup with the address or with "host not found"; false when none is pending.
    bool answerLookup(bool found);

    // Every connection the client has made, in order.
    const std::vector<ScriptedConnection>& connections() const { return m_connections; }
    // The connection the client holds open now, or nullptr (there is never more than one: see openConnections).
    ScriptedConnection* current();
    // How many connections the client holds open.
    std::size_t openConnections() const;

    // Ends the current connection attempt; false when there is no pending one.
    bool completeConnect(ConnectOutcome outcome);
    // The server sends bytes on the current connection; false when none is connected and open on the server's side.
    bool serverSend(const std::string& bytes);
    // The server closes the current connection in order.
    bool serverClose();
    // The server resets the current connection: the client's next receive after what it has fails with ECONNRESET.
    bool serverReset();
    // Every later send on the current connection fails with errorNumber.
    bool failSends(int errorNumber);
    // The next send on the current connection takes at most bytes bytes.
    bool limitNextSend(std::size_t bytes);
    // The client's request bytes sent so far on the current connection, read off the wire.
    void collectRequest();

private:
    struct Lookup {
        QPointer<QObject> context;
        std::function<void(const QHostInfo&)> done;
    };

    ScriptedConnection* byClient(int descriptor);
    void collect(ScriptedConnection& connection);

    fetch::SocketSystem m_system;
    std::string m_address = "192.0.2.10";
    std::deque<Lookup> m_lookups;
    std::vector<ScriptedConnection> m_connections;
};

} // namespace varkon::testsupport
