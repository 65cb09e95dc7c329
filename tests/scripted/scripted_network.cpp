// SPDX-License-Identifier: MIT
#include "scripted_network.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace varkon::testsupport {

using namespace fetch;

// Plays the network for a fetch by turning its actions into records and the script's calls into
// events. Lookup answers and send failures go straight to the sink, while connection results,
// server bytes and endings wait in m_waiting until deliver() hands them on. The script's calls act
// on the newest connection still open, the client's Send and Close on the open one with their
// attempt number. Closed connections stay in m_connections, so a test can still read what passed
// over them.
void ScriptedNetwork::carryOut(const FetchAction& action) {
    if (const auto* lookUp = std::get_if<action::LookUp>(&action)) {
        m_lookups.push_back(Lookup{lookUp->attempt});
    } else if (const auto* connect = std::get_if<action::Connect>(&action)) {
        ScriptedConnection connection;
        connection.attempt = connect->attempt;
        connection.peerAddress = connect->address;
        connection.port = connect->port;
        m_connections.push_back(std::move(connection));
    } else if (const auto* sendBytes = std::get_if<action::Send>(&action)) {
        send(*sendBytes);
    } else if (const auto* close = std::get_if<action::Close>(&action)) {
        // Closing only clears the flag: events already queued for this attempt still go out. A
        // second close changes nothing, as byAttempt() skips closed connections.
        if (ScriptedConnection* connection = byAttempt(close->attempt)) connection->open = false;
    } else if (std::holds_alternative<action::StartTimer>(action) ||
               std::holds_alternative<action::StopTimer>(action)) {
        ++m_timerActions;
    }
}

// Sending happens at once, and so does its failure, as a non-blocking send's does.
void ScriptedNetwork::send(const action::Send& send) {
    ScriptedConnection* connection = byAttempt(send.attempt);
    // Bytes sent before the connect has succeeded, or after the client closed, are dropped without
    // an event.
    if (!connection || !connection->open || connection->outcome != ConnectOutcome::Connected) return;
    // Once the server has closed or reset, a send fails by itself, unless failSends() has armed a
    // code, which then wins.
    if (connection->sendFailure == 0 && !connection->serverOpen) {
        connection->sendFailure = 10054;
        connection->sendFailureMessage = "Broken pipe";
    }
    if (connection->sendFailure != 0) {
        // Cleared before the event goes out, so that a handler calling back in already finds the
        // connection closed.
        connection->open = false;
        if (m_events)
            m_events->handle(event::CallFailed{send.attempt, connection->sendFailure, connection->sendFailureMessage,
                                               Operation::Send});
        // The connection pointer must not be used after handle(): a Connect carried out by the
        // handler may grow m_connections and move its elements.
        return;
    }
    connection->request += send.bytes;
}

bool ScriptedNetwork::answerLookup(bool found) {
    if (m_lookups.empty()) return false;
    // Copied and removed before the event goes out, so a handler may ask for a new lookup or
    // answer the next one.
    const Lookup lookup = m_lookups.front();
    m_lookups.pop_front();
    if (!m_events) return true;
    if (found)
        m_events->handle(event::LookupDone{lookup.attempt, m_address});
    else
        m_events->handle(event::LookupFailed{lookup.attempt, "Host not found"});
    return true;
}

// The pointer returned is good only until the next Connect, which may move the vector's elements.
ScriptedConnection* ScriptedNetwork::byAttempt(Attempt attempt) {
    for (ScriptedConnection& connection : m_connections) {
        if (connection.attempt == attempt && connection.open) return &connection;
    }
    return nullptr;
}

ScriptedConnection* ScriptedNetwork::current() {
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        if (it->open) return &*it;
    }
    return nullptr;
}

std::size_t ScriptedNetwork::openConnections() const {
    return std::size_t(std::count_if(m_connections.begin(), m_connections.end(),
                                     [](const ScriptedConnection& connection) { return connection.open; }));
}

bool ScriptedNetwork::completeConnect(ConnectOutcome outcome) {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Pending || outcome == ConnectOutcome::Pending)
        return false;
    // The outcome holds at once, before deliver() has told the client. serverSend() may therefore
    // follow directly, and its bytes queue behind the Connected event.
    connection->outcome = outcome;
    switch (outcome) {
    case ConnectOutcome::Connected:
        m_waiting.push_back({event::Connected{connection->attempt, connection->peerAddress}, {}});
        break;
    // A refused or timed-out connection stays open, and so current(), until the client closes it.
    case ConnectOutcome::Refused: m_waiting.push_back({event::ConnectFailed{connection->attempt, 10061}, {}}); break;
    case ConnectOutcome::TimedOut: m_waiting.push_back({event::ConnectFailed{connection->attempt, 10060}, {}}); break;
    case ConnectOutcome::Pending: break;
    }
    return true;
}

bool ScriptedNetwork::serverSend(const std::string& bytes) {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || !connection->serverOpen) return false;
    connection->sent += bytes;
    // The event is queued without its bytes, since a view taken now could dangle once the queue
    // entry is moved; deliver() fills it in.
    m_waiting.push_back({event::Received{connection->attempt, {}}, bytes});
    return true;
}

bool ScriptedNetwork::serverClose() {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || !connection->serverOpen) return false;
    connection->serverOpen = false;
    connection->closedByServer = true;
    m_waiting.push_back({event::PeerClosed{connection->attempt}, {}});
    return true;
}

bool ScriptedNetwork::serverReset() {
    ScriptedConnection* connection = current();
    if (!connection || connection->outcome != ConnectOutcome::Connected || !connection->serverOpen) return false;
    connection->serverOpen = false;
    connection->reset = true;
    m_waiting.push_back(
        {event::CallFailed{connection->attempt, 10054, "Connection reset by peer", Operation::Receive}, {}});
    return true;
}

bool ScriptedNetwork::failSends(int code, std::string message) {
    ScriptedConnection* connection = current();
    if (!connection) return false;
    connection->sendFailure = code;
    connection->sendFailureMessage = std::move(message);
    return true;
}

std::size_t ScriptedNetwork::deliver(std::size_t most) {
    std::size_t delivered = 0;
    // The queue is checked anew each round, so events a handler adds go out in the same call, up
    // to the limit.
    while (!m_waiting.empty() && delivered < most) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The view is set to the local copy, which lives through handle(); a sink that needs the
        // bytes longer must copy them.
        if (auto* received = std::get_if<event::Received>(&waiting.event)) received->bytes = waiting.bytes;
        ++delivered;
        if (m_events) m_events->handle(waiting.event);
    }
    return delivered;
}

} // namespace varkon::testsupport
