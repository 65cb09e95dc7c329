// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_machine.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace varkon::fetch {

bool IsConnectionAction(const FetchAction& action) {
    return std::holds_alternative<action::LookUp>(action) || std::holds_alternative<action::Connect>(action) ||
           std::holds_alternative<action::Send>(action) || std::holds_alternative<action::Close>(action) ||
           std::holds_alternative<action::StartTimer>(action) || std::holds_alternative<action::StopTimer>(action);
}

FetchMachine::FetchMachine(Endpoint server, ActionSink& connection, ActionSink& shown, std::chrono::seconds timeout,
                           Clock clock)
    : m_server(std::move(server)), m_connection(connection), m_shown(shown), m_timeout(timeout),
      m_clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)), m_request(RequestText(m_server)) {}

void FetchMachine::carryOut(const FetchAction& action) {
    if (IsConnectionAction(action))
        m_connection.carryOut(action);
    else
        m_shown.carryOut(action);
}

std::span<char> FetchMachine::receiveRoom() {
    m_lent = m_givenUp || m_stage != Stage::Receiving ? std::span<char>() : m_page.room();
    return m_lent;
}

void FetchMachine::handle(const FetchEvent& event) {
    const std::span<char> lent = std::exchange(m_lent, {});
    if (m_givenUp) return;
    std::visit(
        [this, lent](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, event::RefreshOrStop>)
                refreshOrStop();
            else if constexpr (std::is_same_v<E, event::TimedRefresh>) {
                if (m_stage == Stage::Idle) start(e.timeout > std::chrono::seconds(0) ? e.timeout : m_timeout, true);
            } else if constexpr (std::is_same_v<E, event::Stop>) {
                if (m_stage == Stage::Receiving) stop();
            } else if constexpr (std::is_same_v<E, event::GiveUp>)
                giveUp();
            else if constexpr (std::is_same_v<E, event::LookupDone>)
                lookupDone(e);
            else if constexpr (std::is_same_v<E, event::LookupFailed>)
                lookupFailed(e);
            else if constexpr (std::is_same_v<E, event::Connected>)
                connected(e);
            else if constexpr (std::is_same_v<E, event::ConnectFailed>)
                connectFailed(e);
            else if constexpr (std::is_same_v<E, event::Received>)
                received(e, lent);
            else if constexpr (std::is_same_v<E, event::PeerClosed>) {
                if (counts(e.attempt, Stage::Receiving)) peerClosed();
            } else if constexpr (std::is_same_v<E, event::CallFailed>) {
                if (!counts(e.attempt, Stage::Receiving)) return;
                const std::string error = WindowsSocketErrorText(e.message, e.code, OperationName(e.operation));
                finishTransfer(&error);
            } else {
                static_assert(std::is_same_v<E, event::TimedOut>);
                timedOut();
            }
        },
        event);
}

bool FetchMachine::counts(Attempt attempt, Stage stage) const {
    return attempt == m_attempt && m_stage == stage;
}

bool FetchMachine::say(FetchAction action) {
    const std::uint64_t epoch = m_epoch;
    carryOut(action);
    return epoch == m_epoch;
}

bool FetchMachine::startTimer() {
    if (m_fetchTimeout.count() <= 0) return true;
    m_deadline = m_clock() + m_fetchTimeout;
    return say(action::StartTimer{m_fetchTimeout});
}

bool FetchMachine::stopTimer() {
    return m_fetchTimeout.count() <= 0 || say(action::StopTimer{});
}

// The attempt ends: the stage is Idle before any action of the end is carried out, so that a
// handler (or the error box's nested event loop) may start the next fetch.
void FetchMachine::leave() {
    ++m_epoch;
    m_stage = Stage::Idle;
}

void FetchMachine::refreshOrStop() {
    if (m_stage == Stage::Receiving)
        stop();
    else
        start(m_timeout, false);
}

void FetchMachine::start(std::chrono::seconds timeout, bool timed) {
    ++m_epoch;
    const bool pending = m_stage != Stage::Idle;
    const Attempt previous = m_attempt;
    const Attempt attempt = ++m_attempt;
    m_stage = Stage::LookingUp;
    m_stoppedByUser = false;
    // A pending start's timer goes with it when the new fetch waits without one.
    if (pending && m_fetchTimeout.count() > 0 && timeout.count() <= 0 && !say(action::StopTimer{})) return;
    m_fetchTimeout = timeout;
    if (pending && !say(action::Close{previous})) return;
    if (!say(action::FetchStarting{timed})) return;
    if (!startTimer()) return;
    say(action::LookUp{attempt, m_server.host});
}

void FetchMachine::stop() {
    leave();
    m_stoppedByUser = true;
    if (!say(action::Close{m_attempt}) || !stopTimer()) return;
    if (!say(action::ShowStatus{StoppedText()})) return;
    say(action::FetchEnded{});
}

void FetchMachine::giveUp() {
    const bool pending = m_stage != Stage::Idle;
    leave();
    m_givenUp = true;
    if (!pending) return;
    carryOut(action::Close{m_attempt});
    if (m_fetchTimeout.count() > 0) carryOut(action::StopTimer{});
}

void FetchMachine::lookupDone(const event::LookupDone& done) {
    if (!counts(done.attempt, Stage::LookingUp)) return;
    ++m_epoch;
    m_stage = Stage::Connecting;
    if (!say(action::ShowStatus{ConnectingText(m_server.host)})) return;
    if (!startTimer()) return;
    say(action::Connect{m_attempt, done.address, m_server.port});
}

// A failed lookup ends the attempt as a closed connection does: "Все", and the bytes a stopped
// transfer left behind, if any, are handed over as the page before the error is shown.
void FetchMachine::lookupFailed(const event::LookupFailed& failed) {
    if (!counts(failed.attempt, Stage::LookingUp)) return;
    const std::string error =
        WindowsSocketErrorText(failed.message, kLookupFailedCode, OperationName(Operation::Lookup));
    finishTransfer(&error);
}

void FetchMachine::connected(const event::Connected& made) {
    if (!counts(made.attempt, Stage::Connecting)) return;
    ++m_epoch;
    m_stage = Stage::Receiving;
    m_peerAddress = made.peerAddress;
    // The text first, then the received bytes are emptied: until the connection is made it keeps a stopped transfer's bytes.
    const bool current = say(action::ShowStatus{ConnectedText(m_server.host, m_peerAddress)});
    m_page.clear();
    m_head.clear();
    if (!current || !startTimer()) return;
    say(action::Send{m_attempt, m_request});
}

void FetchMachine::connectFailed(const event::ConnectFailed& failed) {
    if (!counts(failed.attempt, Stage::Connecting)) return;
    leave();
    if (!say(action::Close{m_attempt}) || !stopTimer()) return;
    if (!say(action::FetchEnded{})) return;
    say(action::ReportError{AsyncSocketErrorText(failed.code)});
}

// Bytes written into the lent room are taken in place; any others are copied.
void FetchMachine::received(const event::Received& bytes, std::span<char> lent) {
    if (!counts(bytes.attempt, Stage::Receiving) || bytes.bytes.empty()) return;
    if (bytes.bytes.size() > kMaxPageBytes - m_page.size()) {
        // Stopped as the user stops a transfer, except that nothing of an answer over the bound is kept: it is
        // no page to show later, and its memory goes back at once instead of at the next connection.
        leave();
        m_stoppedByUser = true;
        m_page.clear();
        if (!say(action::Close{m_attempt}) || !stopTimer()) return;
        if (!say(action::ShowStatus{StoppedText()})) return;
        if (!say(action::FetchEnded{})) return;
        say(action::ReportError{PageTooLargeText()});
        return;
    }
    ++m_epoch;
    m_head.take(bytes.bytes);
    if (const std::optional<std::uint64_t> declared = m_head.declaredLength())
        m_page.expect(m_head.headBytes() + *declared);
    const bool inPlace = !lent.empty() && bytes.bytes.data() == lent.data() && bytes.bytes.size() <= lent.size();
    if (inPlace)
        m_page.commit(bytes.bytes.size());
    else
        m_page.append(bytes.bytes);
    if (!say(action::ShowStatus{ReceivingText(m_server.host, m_peerAddress, m_page.size())})) return;
    startTimer();
}

// The server closed: the answer is whole unless its head declared a longer body than came. A body cut short is
// no page: "Все", the received bytes dropped, the end, then the error.
void FetchMachine::peerClosed() {
    const std::optional<std::uint64_t> declared = m_head.declaredLength();
    const std::uint64_t body = m_page.size() - m_head.headBytes();
    if (!declared || body >= *declared) {
        finishTransfer(nullptr);
        return;
    }
    leave();
    m_page.clear();
    if (!say(action::Close{m_attempt}) || !stopTimer()) return;
    if (!say(action::ShowStatus{DoneText()})) return;
    if (!say(action::FetchEnded{})) return;
    say(action::ReportError{CutShortText(body, *declared), CutShortWindowText(body, *declared)});
}

// The attempt ended by the server, a failed call or a failed lookup: "Все", the page when there is one, the end, then the error if any.
void FetchMachine::finishTransfer(const std::string* error) {
    leave();
    if (!say(action::Close{m_attempt}) || !stopTimer()) return;
    if (!say(action::ShowStatus{DoneText()})) return;
    if (m_page.size() > 0) {
        action::HandOverPage page;
        page.bytes = m_page.size();
        page.table = std::make_shared<players::PlayerTable>(m_page.finish(&page.holdsTable));
        if (!say(std::move(page))) return;
    }
    if (!say(action::FetchEnded{})) return;
    if (error) say(action::ReportError{*error});
}

void FetchMachine::timedOut() {
    if (m_stage == Stage::Idle || m_fetchTimeout.count() <= 0) return;
    // A timer may fire a little early; the wait is given up only once the whole time asked has passed.
    const auto now = m_clock();
    if (now < m_deadline) {
        say(action::StartTimer{std::chrono::ceil<std::chrono::milliseconds>(m_deadline - now)});
        return;
    }
    const WaitStage stage = m_stage == Stage::LookingUp    ? WaitStage::NameLookup
                            : m_stage == Stage::Connecting ? WaitStage::Connection
                                                           : WaitStage::Data;
    leave();
    if (!say(action::Close{m_attempt})) return;
    if (!say(action::FetchEnded{})) return;
    say(action::ReportError{TimeoutText(stage, m_server, m_fetchTimeout)});
}

} // namespace varkon::fetch
