// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_texts.h"
#include "core/players/player_table.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// What goes into the fetch's state machine (events) and what comes out (actions). A front end
// sends the user's commands and its timer, the connection's adapter sends what the network did,
// and both carry out the actions meant for them. The attempt number ties the network's events to
// the connection they belong to: an event of a given-up attempt is ignored.
namespace varkon::fetch {

// The number of one lookup-and-connection attempt; each start takes the next one.
using Attempt = std::uint64_t;

namespace event {

// The refresh/stop command: stops the transfer, otherwise starts a fetch (giving up a pending start).
struct RefreshOrStop {};
// Stops the transfer; nothing otherwise.
struct Stop {};
// A refresh on a timer: starts a fetch whose every waiting stage gives up after timeout (above zero) when no fetch is running; nothing otherwise.
struct TimedRefresh {
    std::chrono::seconds timeout;
};
// The program ends: the connection is closed and nothing more is shown, reported or handed over.
struct GiveUp {};
// The host name was found at address (in its usual text form, "192.0.2.10", "::1").
struct LookupDone {
    Attempt attempt;
    std::string address;
};
// The host name could not be looked up; message is the system's reason in UTF-8.
struct LookupFailed {
    Attempt attempt;
    std::string message;
};
// The connection is made; peerAddress is the peer's address in its usual text form.
struct Connected {
    Attempt attempt;
    std::string peerAddress;
};
// The connection attempt failed with a Windows Sockets error code (10061 refused, 10060 timed out, ...).
struct ConnectFailed {
    Attempt attempt;
    int code;
};
// Bytes arrived from the server; they are only read during the call.
struct Received {
    Attempt attempt;
    std::string_view bytes;
};
// The server closed the connection in order.
struct PeerClosed {
    Attempt attempt;
};
// A call on the made connection failed: a Windows Sockets code, the system's message in UTF-8, and the operation.
struct CallFailed {
    Attempt attempt;
    int code;
    std::string message;
    Operation operation;
};
// The timer of the last StartTimer action ran out.
struct TimedOut {};

} // namespace event

using FetchEvent = std::variant<event::RefreshOrStop, event::Stop, event::TimedRefresh, event::GiveUp,
                                event::LookupDone, event::LookupFailed, event::Connected, event::ConnectFailed,
                                event::Received, event::PeerClosed, event::CallFailed, event::TimedOut>;

namespace action {

// For the adapter: look host up in the background and answer with LookupDone or LookupFailed.
struct LookUp {
    Attempt attempt;
    std::string host;
};
// For the adapter: connect to address (as LookupDone gave it) on port; answer with Connected or ConnectFailed.
struct Connect {
    Attempt attempt;
    std::string address;
    std::uint16_t port;
};
// For the adapter: send bytes on the made connection (a remainder the system does not take goes later).
struct Send {
    Attempt attempt;
    std::string bytes;
};
// For the adapter: close the attempt's connection, or give up its lookup or connection attempt, without any event.
struct Close {
    Attempt attempt;
};
// For the front end: a fetch starts; timed for a TimedRefresh's, otherwise the user's (the list forgets its sort column).
struct FetchStarting {
    bool timed = false;
};
// For the front end: the new status-bar text in UTF-8.
struct ShowStatus {
    std::string text;
};
// For the front end: the response of a fetch the server ended, at least one byte, as its player table (read as the
// bytes arrived, by the rule of players::ParsePage).
struct HandOverPage {
    // The table of the response's longest line; whoever shows it may take it.
    std::shared_ptr<players::PlayerTable> table;
    // Whether that line holds a player table at all (see players::ParsePage).
    bool holdsTable = false;
    // The response's length in bytes.
    std::uint64_t bytes = 0;
};
// For the front end: show this error (UTF-8); always the last action of an event. May run a nested event loop.
struct ReportError {
    std::string text;
    // The window's own form of text (Russian) where the window says it otherwise; empty: the window shows text.
    std::string windowText{};
};
// For the front end: the running fetch has ended (once per start; a start that gives up a pending one carries it on).
struct FetchEnded {};
// For the adapter: (re)start the one timer to answer TimedOut after this long.
struct StartTimer {
    std::chrono::milliseconds after;
};
// For the adapter: stop the timer.
struct StopTimer {};

} // namespace action

using FetchAction = std::variant<action::LookUp, action::Connect, action::Send, action::Close, action::FetchStarting,
                                 action::ShowStatus, action::HandOverPage, action::ReportError, action::FetchEnded,
                                 action::StartTimer, action::StopTimer>;

// True for the actions meant for the connection's adapter (LookUp, Connect, Send, Close, StartTimer, StopTimer).
bool IsConnectionAction(const FetchAction& action);

// Carries out the machine's actions, one at a time, in the order given.
class ActionSink {
public:
    virtual ~ActionSink() = default;
    // Carries out one action; may hand events back to the machine before it returns.
    virtual void carryOut(const FetchAction& action) = 0;
};

// Takes the events of a fetch.
class EventSink {
public:
    virtual ~EventSink() = default;
    // Handles one event, carrying out what it leads to before returning.
    virtual void handle(const FetchEvent& event) = 0;
    // Where the connection's adapter may write the next bytes it receives, to hand them over in place as Received (bytes within this span), valid until the next event; empty: into a buffer of its own.
    virtual std::span<char> receiveRoom() { return {}; }
};

} // namespace varkon::fetch
