// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// A network played from a script in place of the connection's adapter: it carries out the
// fetch's connection actions (LookUp, Connect, Send, Close) and hands the fetch the events the
// script decides: when the lookup answers, how the connection attempt ends, what the server
// sends and how it ends. No socket and no event loop is involved. A lookup answers at once;
// what happens on a connection waits in a queue until deliver(), as it waits on the wire for
// the event loop. Events of a given-up attempt are delivered all the same: the fetch must
// ignore them.
namespace varkon::testsupport {

// How a connection attempt ends.
enum class ConnectOutcome { Pending, Connected, Refused, TimedOut };

// One connection the client has asked for, as the script sees it.
struct ScriptedConnection {
    fetch::Attempt attempt = 0;
    bool open = true;        // false once the client has closed it
    bool serverOpen = true;  // false once the server has closed or reset it
    std::string peerAddress; // the address the client connected to
    std::uint16_t port = 0;
    ConnectOutcome outcome = ConnectOutcome::Pending;
    std::string sent;            // every byte the server has sent
    std::string request;         // every byte the client has sent
    bool closedByServer = false; // an orderly close
    bool reset = false;          // the server reset the connection
    int sendFailure = 0;         // the Windows Sockets code of every send once armed
    std::string sendFailureMessage;
};

class ScriptedNetwork : public fetch::ActionSink {
public:
    // Where the events go; must be set before the first action and outlive the network's use.
    void setEventSink(fetch::EventSink* events) { m_events = events; }

    // Carries out the connection's actions; every other action is ignored.
    void carryOut(const fetch::FetchAction& action) override;

    // Every name looked up: the address a successful lookup gives.
    void setAddress(std::string address) { m_address = std::move(address); }
    // Name lookups asked for and not yet answered, oldest first (a given-up one stays until answered).
    std::size_t pendingLookups() const { return m_lookups.size(); }
    // Answers the oldest pending lookup at once with the address or with "Host not found"; false when none is pending.
    bool answerLookup(bool found);

    // Every connection the client has asked for, in order.
    const std::vector<ScriptedConnection>& connections() const { return m_connections; }
    // The connection the client holds open now, or nullptr (there is never more than one: see openConnections).
    ScriptedConnection* current();
    // How many connections the client holds open.
    std::size_t openConnections() const;
    // How many StartTimer and StopTimer actions came; the network keeps no timer.
    std::size_t timerActions() const { return m_timerActions; }

    // Ends the current connection attempt; false when there is no pending one.
    bool completeConnect(ConnectOutcome outcome);
    // The server sends bytes on the current connection; false when none is connected and open on the server's side.
    bool serverSend(const std::string& bytes);
    // The server closes the current connection in order.
    bool serverClose();
    // The server resets the current connection: the client's next receive fails with 10054.
    bool serverReset();
    // Every later send on the current connection fails with the Windows Sockets code and the system's message.
    bool failSends(int code, std::string message);
    // Delivers what waits, oldest first, at most most events (also those that waiting ones lead to); returns how many went out.
    std::size_t deliver(std::size_t most = std::size_t(-1));

private:
    std::size_t m_timerActions = 0;
    struct Lookup {
        fetch::Attempt attempt;
    };

    ScriptedConnection* byAttempt(fetch::Attempt attempt);
    void send(const fetch::action::Send& send);

    fetch::EventSink* m_events = nullptr;
    std::string m_address = "192.0.2.10";
    std::deque<Lookup> m_lookups;
    std::vector<ScriptedConnection> m_connections;
    // Waiting events; Received keeps its bytes here, since the event only views them.
    struct Waiting {
        fetch::FetchEvent event;
        std::string bytes;
    };
    std::deque<Waiting> m_waiting;
};

} // namespace varkon::testsupport
