// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/answer_head.h"
#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_events.h"
#include "core/players/page_receiver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace varkon::fetch {

// The rules of the status fetch, free of any system: one HTTP/1.0 exchange per start with the
// status server (look the host up, connect, send the request, read the player table out of the
// bytes as they arrive until the server closes, hand the table over; an answer whose head declares a Content-Length that the
// body falls short of when the server closes is a failure and hands nothing over), the status text of every stage, the refresh/stop
// command, the 256 MiB bound, the error texts, the optional time-out per waiting stage (never
// given up before the time asked, however early a timer fires), and the promises at the end:
// exactly one FetchEnded per start, a page handed over once, nothing at all after GiveUp.
// Events go in through handle(); the actions come out in order, the connection's and the
// timer's to the connection's adapter and the rest to whoever shows them. When carrying out an action leads to another event (a handler of a status text
// presses refresh, a send fails at once), that event is handled at once and the rest of the
// earlier event's actions are dropped: they belonged to a state that is gone.
class FetchMachine : public EventSink {
public:
    // The stages of the one connection.
    enum class Stage { Idle, LookingUp, Connecting, Receiving };

    // Received text is bounded: a fetch whose received bytes would pass this many bytes is stopped.
    static constexpr std::size_t kMaxPageBytes = std::size_t(256) << 20;

    // The time now; a steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Fetches from server: LookUp, Connect, Send, Close and the timer's actions go to connection, every other action to shown (both must outlive the machine); a timeout above zero gives a waiting stage that long, measured by clock (steady_clock when empty).
    FetchMachine(Endpoint server, ActionSink& connection, ActionSink& shown,
                 std::chrono::seconds timeout = std::chrono::seconds(0), Clock clock = {});

    // Handles one event and carries out what it leads to before returning.
    void handle(const FetchEvent& event) override;
    // While receiving, room in the received bytes' own buffer (see players::PageReceiver), so that an adapter's bytes are not copied on their way; waits while that buffer is full. Empty otherwise.
    std::span<char> receiveRoom() override;

    // The stage of the current attempt.
    Stage stage() const { return m_stage; }
    // True while connected to the server, from the connected text until the fetch's end.
    bool isConnected() const { return m_stage == Stage::Receiving; }
    // True while the server's name is looked up or the connection is attempted.
    bool isConnecting() const { return m_stage == Stage::LookingUp || m_stage == Stage::Connecting; }
    // True after GiveUp: every later event is ignored.
    bool givenUp() const { return m_givenUp; }
    // The number of the current (or last) attempt; 0 before the first start.
    Attempt attempt() const { return m_attempt; }
    // The number of bytes received in the current fetch; they are kept (as the table read so far) after a stop until the next connection.
    std::uint64_t receivedBytes() const { return m_page.size(); }
    // Whether the user stopped the fetch: set by a stop (and by the size bound), cleared by a start.
    bool stoppedByUser() const { return m_stoppedByUser; }
    // The exact request bytes sent on every connection.
    const std::string& requestText() const { return m_request; }
    // The server fetched from.
    const Endpoint& server() const { return m_server; }

private:
    void refreshOrStop();
    void start(std::chrono::seconds timeout, bool timed);
    void stop();
    void giveUp();
    void lookupDone(const event::LookupDone& done);
    void lookupFailed(const event::LookupFailed& failed);
    void connected(const event::Connected& made);
    void connectFailed(const event::ConnectFailed& failed);
    void received(const event::Received& bytes, std::span<char> lent);
    void finishTransfer(const std::string* error);
    void peerClosed();
    void timedOut();
    bool counts(Attempt attempt, Stage stage) const;
    void leave();
    // Carries one action out; false when an event handled meanwhile has made the rest of the current answer stale.
    bool say(FetchAction action);
    // Hands one action to the sink it is meant for.
    void carryOut(const FetchAction& action);
    bool startTimer();
    bool stopTimer();

    Endpoint m_server;
    ActionSink& m_connection;
    ActionSink& m_shown;
    std::chrono::seconds m_timeout;
    // The time-out of the running (or last) fetch: m_timeout, or a timed refresh's own.
    std::chrono::seconds m_fetchTimeout{0};
    Clock m_clock;
    // When the running wait is over; a TimedOut before it only sets the timer again for the rest.
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_request;
    Stage m_stage = Stage::Idle;
    Attempt m_attempt = 0;
    // The received bytes, read into a player table as they arrive.
    players::PageReceiver m_page;
    // The room lent by receiveRoom until the next event.
    std::span<char> m_lent;
    // The received answer's head, for the length it declares.
    AnswerHead m_head;
    std::string m_peerAddress;
    bool m_stoppedByUser = false;
    bool m_givenUp = false;
    // Counts the events that changed something; an action's answer is stale once it moves.
    std::uint64_t m_epoch = 0;
};

} // namespace varkon::fetch
