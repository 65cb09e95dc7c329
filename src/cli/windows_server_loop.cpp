// SPDX-License-Identifier: MIT
// The command's fetches on Windows: the fetch's state machine over the Windows Sockets adapter, run on
// this thread's message loop, with its timer kept by the loop's waits, and Ctrl+C and Ctrl+Break.
#include "cli/server_loop.h"

#include "fetch/fetch_machine.h"
#include "win/console_stop.h"
#include "win/winsock_connection.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace varkon::cli {
namespace {

using Clock = std::chrono::steady_clock;

class WindowsServerLoop final : public ServerLoop, private fetch::ActionSink {
public:
    WindowsServerLoop(fetch::Endpoint server, std::chrono::seconds timeout)
        : m_machine(std::move(server), *this, timeout) {
        m_connection.setEventSink(&m_machine);
    }

    ~WindowsServerLoop() override { m_machine.handle(fetch::event::GiveUp{}); }

    Outcome fetch(const std::function<void(const std::string& utf8)>& onStatus) override {
        m_onStatus = &onStatus;
        m_outcome = {};
        m_ended = false;
        m_timerDeadline.reset();
        // One machine for every fetch, so that each attempt has its own number and a late answer of an earlier one is ignored.
        m_machine.handle(fetch::event::RefreshOrStop{});
        while (!m_ended && !stopped()) {
            waitForMessages(m_timerDeadline);
            dispatchMessages();
            // A wait may end a little before the time asked; the time-out counts only once it has passed.
            if (!m_ended && m_timerDeadline && Clock::now() >= *m_timerDeadline) {
                m_timerDeadline.reset();
                m_machine.handle(fetch::event::TimedOut{});
            }
        }
        if (!m_ended) {
            m_machine.handle(fetch::event::GiveUp{});
            m_outcome.page.reset();
        }
        m_onStatus = nullptr;
        return std::move(m_outcome);
    }

    void catchStopSignals() override {
        if (!m_stop) m_stop = std::make_unique<win::ConsoleStop>();
    }

    bool stopped() const override { return m_stop && m_stop->stopped(); }

    void runUntil(Clock::time_point moment) override {
        while (!stopped() && Clock::now() < moment) {
            waitForMessages(moment);
            dispatchMessages();
        }
    }

private:
    void carryOut(const fetch::FetchAction& action) override {
        if (fetch::IsConnectionAction(action)) {
            m_connection.carryOut(action);
            return;
        }
        std::visit(
            [this](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, fetch::action::ShowStatus>) {
                    if (m_onStatus && *m_onStatus) (*m_onStatus)(a.text);
                } else if constexpr (std::is_same_v<A, fetch::action::HandOverPage>) {
                    m_outcome.page = a.page;
                } else if constexpr (std::is_same_v<A, fetch::action::ReportError>) {
                    // The report follows the end within the same event, so it is kept before the loop looks again.
                    if (m_outcome.error.empty()) m_outcome.error = a.text;
                } else if constexpr (std::is_same_v<A, fetch::action::FetchEnded>) {
                    m_ended = true;
                } else if constexpr (std::is_same_v<A, fetch::action::StartTimer>) {
                    m_timerDeadline = Clock::now() + a.after;
                } else if constexpr (std::is_same_v<A, fetch::action::StopTimer>) {
                    m_timerDeadline.reset();
                }
            },
            action);
    }

    // Sleeps until a message comes for this thread, the stop event is signalled, or until (when given) comes.
    void waitForMessages(std::optional<Clock::time_point> until) const {
        DWORD milliseconds = INFINITE;
        if (until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            milliseconds = left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
        }
        const HANDLE stopEvent = m_stop ? m_stop->event() : nullptr;
        MsgWaitForMultipleObjectsEx(stopEvent ? 1 : 0, stopEvent ? &stopEvent : nullptr, milliseconds, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }

    // Hands every waiting message of this thread to its window: the socket's notices and the lookup's answers.
    void dispatchMessages() {
        MSG message;
        while (!stopped() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    win::WinsockConnection m_connection;
    fetch::FetchMachine m_machine;
    std::unique_ptr<win::ConsoleStop> m_stop;
    const std::function<void(const std::string&)>* m_onStatus = nullptr;
    Outcome m_outcome;
    bool m_ended = false;
    std::optional<Clock::time_point> m_timerDeadline;
};

} // namespace

std::unique_ptr<ServerLoop> MakeServerLoop(fetch::Endpoint server, std::chrono::seconds timeout, int&, char**) {
    return std::make_unique<WindowsServerLoop>(std::move(server), timeout);
}

} // namespace varkon::cli
