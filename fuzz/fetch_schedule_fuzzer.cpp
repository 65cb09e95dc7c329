// SPDX-License-Identifier: MIT
// Drives the fetch's state machine through an order of events chosen by the fuzzer's bytes:
// the name lookup answers or fails, the connection is made, refused or times out, the server
// sends pieces of any size, closes or resets, sends fail, what the network did reaches the
// fetch all at once or a few events at a time, and the user's refresh/stop command, a second
// command inside the connecting text, the program's end and an error box whose modal loop
// handles more events come at any point. The network is a script in place of the
// connection's adapter; no socket and no event loop is involved. After every step and at
// every action it checks what the fetch promises, and stops on the first broken promise; a
// handed-over table must be the one the page rules give for the bytes, read whole.

#include "received_bytes.h"
#include "scripted_network.h"

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_machine.h"
#include "core/players/page_parser.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using varkon::fetch::Endpoint;
using varkon::fetch::FetchAction;
using varkon::fetch::FetchMachine;
namespace action = varkon::fetch::action;
namespace event = varkon::fetch::event;
using varkon::testsupport::ConnectOutcome;
using varkon::testsupport::ScriptedConnection;
using varkon::testsupport::ScriptedNetwork;

// Aborts instead of returning an error, so the fuzzer keeps the input that got here as a crash;
// unlike assert, it still works in a build with NDEBUG.
void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// The texts below are built from kHost and kAddress when the program starts, so these two must
// stay above them; within one file, such constants are initialised from top to bottom.
const std::string kHost = "status.test";
const std::string kAddress = "192.0.2.10";
const std::string kConnecting = "Соединение в " + kHost + " ...";
const std::string kConnected = "Соединение с " + kHost + " (" + kAddress + ") установлено";
const std::string kReceivingHead = "Прием данных с " + kHost + " (" + kAddress + ") -> ";
const std::string kReceivingTail = " байт";
const std::string kDone = "Все";
const std::string kStopped = "Остановлено";
const std::string kLookupFailed = "Windows socket error: Host not found (11001), on API 'ASync Lookup'";

// Serves both ways: CutShortText puts it before the counts, and reportError recognises this kind
// of error by it.
const std::string kCutShort = "the answer was cut short: ";

// Whether two tables hold the same players, field for field.
bool SameTable(const varkon::players::PlayerTable& a, const varkon::players::PlayerTable& b) {
    // Must come first: the loop indexes b with a's size.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = a[i];
        const auto y = b[i];
        if (x.name != y.name || x.nameLower != y.nameLower || x.karma != y.karma || x.kills != y.kills ||
            x.fame != y.fame || x.karmaText != y.karmaText || x.killsText != y.killsText || x.fameText != y.fameText ||
            x.guild != y.guild)
            return false;
    }
    return true;
}

// The cut-short text an answer must get, read here by HTTP's rules: a head that starts with "HTTP/" and ends at
// the first empty line, a "Content-Length:" line in it (any case) with digits alone between blanks, and fewer
// body bytes than it says; "" when the answer is whole by them.
std::string CutShortText(const std::string& answer) {
    // rfind with position 0 looks at the start of the answer only, so a later "HTTP/" in the body
    // does not count. Without that start there is no head and so no declared length.
    if (answer.rfind("HTTP/", 0) != 0) return {};
    std::size_t lineStart = 0;
    std::string declared;
    for (;;) {
        const std::size_t lineEnd = answer.find('\n', lineStart);
        // A head with no empty line yet, or one whose lines run to offset 65536 or beyond,
        // declares nothing.
        if (lineEnd == std::string::npos || lineEnd >= 65536) return {};
        std::string line = answer.substr(lineStart, lineEnd - lineStart);
        // Lines ending in "\r\n" and in "\n" alone are read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() && lineStart > 0) {
            if (declared.empty()) return {};
            // The body starts right after the empty line's '\n'. For "HTTP/1.1 200
            // OK\r\nContent-Length: 10\r\n\r\nabc" that '\n' is at offset 38 and the answer has 42
            // bytes, so body is 42 - 39 = 3 and the text ends in "3 of 10 bytes". A body longer
            // than declared counts as whole.
            const std::size_t body = answer.size() - (lineEnd + 1);
            const unsigned long long length = std::stoull(declared);
            if (body >= length) return {};
            return kCutShort + std::to_string(body) + " of " + std::to_string(length) + " bytes";
        }
        // 15 is the length of "content-length:", colon included, so a blank before the colon keeps
        // the line from matching.
        std::string name = line.substr(0, 15);
        // tolower is undefined for negative values, and a char from the fuzzer's bytes may be one;
        // hence the cast to unsigned char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (declared.empty() && name == "content-length:") {
            std::string value = line.substr(15);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            // At most 18 digits fit an unsigned long long, so stoull above cannot throw. A value
            // refused here leaves declared empty and a later Content-Length line may still set it;
            // once one is accepted, the later ones are ignored.
            if (!value.empty() && value.size() <= 18 && value.find_first_not_of("0123456789") == std::string::npos)
                declared = value;
        }
        lineStart = lineEnd + 1;
    }
}

bool EndsWith(std::string_view text, std::string_view tail) {
    // The size comparison guards the subtraction, which would otherwise wrap around and make
    // substr throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Where the fetch is, as its signals have told it.
enum class Phase { Idle, Opening, Connecting, Receiving, Closing, Stopped };

// A model of the fetch kept beside the real one. Steps feed events to the network or the machine,
// the machine's actions come back through carryOut, and each handler checks the action against
// m_phase and the flags before moving them on. Handlers can be re-entered: a status text may click
// and an error may run further steps, so a handler has to bring its state up to date before it
// does either.
class Schedule : public varkon::fetch::ActionSink {
public:
    explicit Schedule(FuzzedDataProvider& input)
        : m_input(input), m_fetch(Endpoint{kHost, 80}, m_network, *this), m_received(m_fetch) {
        m_network.setAddress(kAddress);
        // Events pass through m_received, which was given the fetch, so its copy of the bytes can
        // be compared with what the server sent.
        m_network.setEventSink(&m_received);
    }

    void run() {
        // Ends for every input, since choosing a step takes at least one byte while there are any.
        while (m_input.remaining_bytes() > 0) {
            step();
            checkState();
        }
        // Runs even if a step has already ended the program, so a repeated GiveUp has to be
        // harmless too.
        giveUp();
        Check(m_network.openConnections() == 0, "a connection outlived the program's end");
    }

private:
    // The shown side of the fetch; the connection's actions go to the network.
    void carryOut(const FetchAction& carried) override {
        // The last branch is reached only by an action type not listed here, which makes an action
        // sent to the wrong side a broken promise instead of a silent loss.
        std::visit(
            [this](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, action::FetchStarting>)
                    onStarting();
                else if constexpr (std::is_same_v<A, action::ShowStatus>)
                    onStatus(a.text);
                else if constexpr (std::is_same_v<A, action::HandOverPage>)
                    onPage(a);
                else if constexpr (std::is_same_v<A, action::FetchEnded>)
                    onEnded();
                else if constexpr (std::is_same_v<A, action::ReportError>)
                    reportError(a.text);
                else
                    Check(false, "a connection's action reached the shown side");
            },
            carried);
    }

    void step() {
        switch (m_input.ConsumeIntegralInRange<int>(0, 13)) {
        case 0: click(); break;
        // Does not click now: it stores up to two clicks, which onStatus spends when the
        // connecting text appears.
        case 1: m_clicksOnConnecting += m_clicksOnConnecting < 2 ? 1 : 0; break;
        case 2: m_network.deliver(); break;
        case 3: m_network.answerLookup(true); break;
        case 4:
            // Counted before the answer goes out, so handlers that run because of it already see
            // the count. It is never lowered, so it tells only that some lookup answer was
            // scripted to fail.
            ++m_lookupFailures;
            m_network.answerLookup(false);
            break;
        case 5: m_network.completeConnect(ConnectOutcome::Connected); break;
        case 6: m_network.completeConnect(ConnectOutcome::Refused); break;
        case 7: m_network.completeConnect(ConnectOutcome::TimedOut); break;
        case 8: {
            const std::size_t size = m_input.ConsumeIntegralInRange<std::size_t>(1, 4096);
            // Returns fewer bytes than asked for when the input runs short, possibly none; an
            // empty piece is not sent.
            const std::string piece = m_input.ConsumeBytesAsString(size);
            if (!piece.empty()) m_network.serverSend(piece);
            break;
        }
        case 9: m_network.serverClose(); break;
        case 10: m_network.serverReset(); break;
        case 11: {
            const struct {
                int code;
                const char* message;
            } failures[] = {
                {10054, "Broken pipe"}, {10054, "Connection reset by peer"}, {10055, "No buffer space available"}};
            // The code chosen here is what reportError later looks for in sendFailure; two of the
            // entries share 10054 and differ in their message alone.
            const auto& failure = failures[m_input.ConsumeIntegralInRange<int>(0, 2)];
            m_network.failSends(failure.code, failure.message);
            break;
        }
        case 12: m_network.deliver(m_input.ConsumeIntegralInRange<std::size_t>(1, 96)); break;
        case 13: giveUp(); break;
        }
    }

    // m_abandoned is set only after the event is handled: actions caused by GiveUp itself are
    // still accepted, while any that comes later fails the check at the top of its handler.
    void giveUp() {
        m_fetch.handle(event::GiveUp{});
        m_abandoned = true;
    }

    void click() {
        // Read before the event, because the same command stops an open connection and otherwise
        // starts a fetch, and handling it changes the answer.
        const bool wasConnected = m_fetch.isConnected();
        // Clicks nest, through the connecting text or an error box. Only the outermost one clears
        // m_inClick, so a start that follows a nested click still counts as made by the command.
        const bool outer = !m_inClick;
        m_inClick = true;
        // Set before handling, since "Остановлено" arrives during it and onStatus asks for this
        // flag.
        m_stopping = wasConnected;
        m_fetch.handle(event::RefreshOrStop{});
        // A stop has to run through "Остановлено" and the end before handle returns, which leaves
        // the phase Idle. m_abandoned is read afterwards because steps nested in the handling may
        // have ended the program.
        if (wasConnected && !m_abandoned) {
            Check(!m_fetch.isConnected(), "a stop left the connection open");
            Check(m_phase == Phase::Idle, "a stop did not end the fetch at once");
        }
        if (outer) m_inClick = false;
        m_stopping = false;
    }

    // Where the fetch stands between steps.
    void checkState() {
        Check(m_network.openConnections() <= 1, "more than one connection open");
        Check(m_network.timerActions() == 0, "a timer without a time-out");
        Check(m_fetch.receivedBytes() <= FetchMachine::kMaxPageBytes, "the received bytes passed their bound");
        // m_expectedBuffer grows with the data texts and is emptied by a new connection, a page or
        // a held-back answer. A stop does not empty it, so the bytes of a stopped transfer must
        // still be there.
        Check(m_fetch.receivedBytes() == m_expectedBuffer.size(),
              "the received bytes changed without a data text or were not emptied");
        // onEnded raises m_errorDue and reportError lowers it, so both have to happen within one
        // step.
        Check(!m_errorDue, "the fetch ended on a failure that was never shown");
        if (m_abandoned) {
            Check(!m_fetch.isConnected() && !m_fetch.isConnecting(), "a connection after the program's end");
            Check(m_network.openConnections() == 0, "a descriptor open after the program's end");
            // After the program's end no action may arrive, so m_running and m_phase are no longer
            // brought up to date and the checks below would compare stale values.
            return;
        }
        Check(m_running == (m_fetch.isConnected() || m_fetch.isConnecting()),
              "the fetch runs without a connection or connects without running");
        if (m_fetch.isConnected()) {
            Check(m_phase == Phase::Receiving, "connected outside the receiving stage");
            Check(current() == &m_network.connections()[m_countedIndex],
                  "the connected socket is not the one whose events count");
        }
        if (m_fetch.isConnecting())
            Check(m_phase == Phase::Opening || m_phase == Phase::Connecting, "connecting outside the opening stage");
    }

    const ScriptedConnection* current() { return m_network.current(); }

    void onStarting() {
        Check(!m_abandoned, "a start after the program's end");
        // Only click sets m_inClick, so a start caused by a network event alone fails here.
        Check(m_inClick, "a start without the command");
        // Opening and Connecting are allowed: the command given during an attempt starts a new one
        // in its place, and m_running is then already true.
        Check(m_phase != Phase::Receiving && m_phase != Phase::Closing, "a start while receiving");
        Check(current() == nullptr || m_fetch.isConnecting(), "a start beside an open connection");
        m_phase = Phase::Opening;
        // Forgets the previous end; an error reported before this fetch has ended then falls into
        // reportError's default case.
        m_endedFrom = Phase::Idle;
        m_running = true;
    }

    void onStatus(const std::string& text) {
        Check(!m_abandoned, "a status text after the program's end");
        // From here on the exact text tells which stage the fetch has reached, so a changed
        // wording fails as well as a wrong order.
        if (text == kConnecting) {
            Check(m_phase == Phase::Opening, "the connecting text outside the opening stage");
            Check(m_network.openConnections() == 0, "a given-up attempt still open at the next connecting text");
            // Set before the click below, which can start a new attempt and bring onStarting and
            // this branch in again.
            m_phase = Phase::Connecting;
            if (m_clicksOnConnecting > 0) {
                // Lowered before the click, so a connecting text shown inside it finds the smaller
                // count; with two stored clicks the nesting stops after the second.
                --m_clicksOnConnecting;
                click();
            }
        } else if (text == kConnected) {
            Check(m_phase == Phase::Connecting, "the connected text before the connecting text");
            Check(m_fetch.isConnected(), "the connected text while not connected");
            const ScriptedConnection* connection = current();
            Check(connection && connection->outcome == ConnectOutcome::Connected, "connected on a connection not made");
            // The newest connection becomes the one whose bytes and ending count. An index is
            // kept, not a pointer, because later attempts add to the list.
            m_countedIndex = m_network.connections().size() - 1;
            m_phase = Phase::Receiving;
            m_shown.clear();
            m_expectedBuffer.clear();
        } else if (text.rfind(kReceivingHead, 0) == 0 && EndsWith(text, kReceivingTail)) {
            Check(m_phase == Phase::Receiving, "a data text outside the receiving stage");
            // Cuts out what stands between head and tail: for "... -> 512 байт" it is "512", and
            // the fetch must then hold exactly 512 bytes.
            const std::string number =
                text.substr(kReceivingHead.size(), text.size() - kReceivingHead.size() - kReceivingTail.size());
            Check(number == std::to_string(m_fetch.receivedBytes()),
                  "the data text does not show the number of received bytes");
            // m_shown still holds the bytes of the previous data text, so the count must rise
            // strictly from one text to the next.
            Check(m_fetch.receivedBytes() > m_shown.size(), "a data text without new bytes");
            // The server may have sent more than has been delivered, so the received bytes need
            // only be a prefix of sent, with the length the fetch reports.
            const std::string& sent = m_network.connections()[m_countedIndex].sent;
            Check(m_received.bytes() == sent.substr(0, m_received.bytes().size()) &&
                      m_received.bytes().size() == m_fetch.receivedBytes(),
                  "the received bytes are not what the counted connection's server sent");
            m_shown = m_received.bytes();
            m_expectedBuffer = m_shown;
        } else if (text == kDone) {
            Check(!m_fetch.stoppedByUser(), "\"Все\" after a stop");
            Check(!m_fetch.isConnected(), "\"Все\" while connected");
            if (m_phase == Phase::Opening) {
                // A failed lookup ends the attempt as a close does: the bytes a stopped transfer
                // left behind are the page.
                Check(m_lookupFailures > 0, "\"Все\" while opening without a failed lookup");
                // The phase becomes Closing below, as after a transfer; this flag lets onEnded
                // still tell that the attempt failed while opening.
                m_lookupEnding = true;
                m_shown = m_expectedBuffer;
            } else {
                Check(m_phase == Phase::Receiving, "\"Все\" outside the receiving stage");
                const ScriptedConnection& connection = m_network.connections()[m_countedIndex];
                // One of the three endings the script knows must have happened: a close, a reset
                // or a failed send. Refused and timed-out attempts show no "Все" and go from
                // Connecting straight to the end.
                Check(connection.closedByServer || connection.reset || connection.sendFailure != 0,
                      "\"Все\" while the server still holds the connection");
            }
            m_phase = Phase::Closing;
            m_pageSeen = false;
        } else if (text == kStopped) {
            Check(m_phase == Phase::Receiving, "\"Остановлено\" outside the receiving stage");
            Check(m_stopping, "\"Остановлено\" without the stop command");
            Check(m_fetch.stoppedByUser(), "\"Остановлено\" without the stop flag");
            m_phase = Phase::Stopped;
        } else {
            Check(false, "a status text the fetch never shows");
        }
    }

    void onPage(const action::HandOverPage& page) {
        Check(!m_abandoned, "a page after the program's end");
        Check(m_phase == Phase::Closing, "a page not right after \"Все\"");
        Check(!m_pageSeen, "a page handed over twice");
        Check(page.bytes > 0 && page.table, "an empty page handed over");
        Check(page.bytes == m_shown.size(), "the page differs from what the data texts counted");
        bool holdsTable = false;
        // Parses all the bytes in one go as the reference for the table the fetch built while they
        // arrived in pieces.
        const varkon::players::PlayerTable whole = varkon::players::ParsePage(m_shown, nullptr, &holdsTable);
        Check(SameTable(*page.table, whole) && page.holdsTable == holdsTable,
              "the table read as the bytes came differs from the table of the whole page");
        Check(m_fetch.receivedBytes() == 0, "the received bytes not emptied when the page is handed over");
        // The index is valid even after a failed lookup: m_shown is not empty here, so an earlier
        // connection was counted and delivered its bytes.
        const ScriptedConnection& connection = m_network.connections()[m_countedIndex];
        // Only an orderly close promises every byte sent. A reset or failed send may lose some,
        // and the page of a failed lookup holds what a stopped transfer had received by then.
        if (!m_lookupEnding && connection.closedByServer && !connection.reset && connection.sendFailure == 0) {
            Check(m_shown == connection.sent, "the server closed but the page misses some of its bytes");
            Check(CutShortText(m_shown).empty(), "an answer cut short handed over as a page");
        }
        m_pageSeen = true;
        // m_shown keeps the bytes, because onEnded needs them to tell a page handed over from an
        // answer held back.
        m_expectedBuffer.clear();
    }

    void onEnded() {
        Check(!m_abandoned, "an end after the program's end");
        Check(m_running, "an end without a start");
        Check(!m_fetch.isConnected(), "an end while connected");
        // An answer whose head declares a longer body than came is held back, and its error follows.
        const bool heldBack = m_phase == Phase::Closing && !m_pageSeen && !m_shown.empty();
        if (m_phase == Phase::Closing)
            Check(m_pageSeen == !m_shown.empty() || (heldBack && m_shown.rfind("HTTP/", 0) == 0),
                  "the page handed over without bytes or held back with them");
        // These endings must be followed by an error before the step is over. A reset or a failed
        // send is not demanded here, though reportError accepts an error for it.
        m_errorDue = m_lookupEnding || m_phase == Phase::Opening || m_phase == Phase::Connecting || heldBack;
        if (heldBack) m_expectedBuffer.clear();
        // Kept for reportError, which runs after the end, when m_phase is already Idle. A failed
        // lookup has phase Closing here but is remembered as Opening, so its error is checked
        // against the lookup's text.
        m_endedFrom = m_lookupEnding ? Phase::Opening : m_phase;
        m_lookupEnding = false;
        m_running = false;
        m_phase = Phase::Idle;
    }

    void reportError(const std::string& message) {
        Check(!m_abandoned, "an error shown after the program's end");
        Check(!m_running, "an error shown before the fetch ended");
        // A failed connect never becomes the counted connection, so its outcome is read from the
        // newest entry instead of m_countedIndex.
        const ScriptedConnection* last = m_network.connections().empty() ? nullptr : &m_network.connections().back();
        switch (m_endedFrom) {
        case Phase::Opening:
            Check(message == kLookupFailed && m_lookupFailures > 0, "an opening failure other than the failed lookup");
            break;
        case Phase::Connecting:
            Check(last && ((message == "Asynchronous socket error 10061" && last->outcome == ConnectOutcome::Refused) ||
                           (message == "Asynchronous socket error 10060" && last->outcome == ConnectOutcome::TimedOut)),
                  "a connection failure with another text or code than the attempt's");
            break;
        case Phase::Closing: {
            const ScriptedConnection& connection = m_network.connections()[m_countedIndex];
            // Tested first, as this text has neither the socket error's head nor a code. It is
            // right only after an orderly close with no page, and both counts must match those
            // CutShortText works out.
            if (message.rfind(kCutShort, 0) == 0) {
                Check(connection.closedByServer && !connection.reset && connection.sendFailure == 0 && !m_pageSeen &&
                          message == CutShortText(m_shown),
                      "an answer cut short without a head declaring more, or with another count");
                break;
            }
            // The system's wording in the middle is left open; the head, the code and the API name
            // must fit what the script did to this connection.
            const bool head = message.rfind("Windows socket error: ", 0) == 0;
            const bool recvReset = EndsWith(message, " (10054), on API 'recv'") && connection.reset;
            const bool sendFailed = (EndsWith(message, " (10054), on API 'send'") && connection.sendFailure == 10054) ||
                                    (EndsWith(message, " (10055), on API 'send'") && connection.sendFailure == 10055);
            Check(head && (recvReset || sendFailed), "a transfer failure with another text or code than the script's");
            break;
        }
        // Reached from Idle and Stopped: an error after a stop, before any end, or a second one
        // for the same end.
        default: Check(false, "an error after a stop or a complete fetch");
        }
        // Cleared before the nested steps, whose checkState would otherwise take this error as
        // still missing; a fetch that ends inside the box can then raise it anew.
        m_errorDue = false;
        m_endedFrom = Phase::Idle;
        // The error box's modal loop dispatches whatever happens while it is open.
        if (m_depth < 3) {
            // Bounds the recursion, since a nested step can fail and open another box: three
            // levels run steps, and a box opened inside the third runs none.
            ++m_depth;
            const int steps = m_input.ConsumeIntegralInRange<int>(0, 4);
            for (int i = 0; i < steps && m_input.remaining_bytes() > 0; ++i) {
                step();
                checkState();
            }
            --m_depth;
        }
    }

    FuzzedDataProvider& m_input;
    // The order of these three matters: the fetch is built with the network and m_received with
    // the fetch, and members are built in the order of declaration.
    ScriptedNetwork m_network;
    FetchMachine m_fetch;
    varkon::testsupport::ReceivedBytes m_received;
    Phase m_phase = Phase::Idle;
    Phase m_endedFrom = Phase::Idle;
    bool m_running = false;
    bool m_abandoned = false;
    bool m_inClick = false;
    bool m_stopping = false;
    bool m_errorDue = false;
    bool m_pageSeen = false;
    int m_clicksOnConnecting = 0;
    int m_lookupFailures = 0;
    // Set by "Все" of a failed lookup, until the end of that attempt.
    bool m_lookupEnding = false;
    int m_depth = 0;
    std::size_t m_countedIndex = 0;
    // The bytes behind the latest data text. They outlive the handing over of the page, while
    // m_expectedBuffer mirrors what the fetch itself must still hold.
    std::string m_shown;
    std::string m_expectedBuffer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Each input gets a fresh Schedule, so nothing carries over between runs and the same bytes
    // replay the same order of events.
    Schedule(input).run();
    return 0;
}
