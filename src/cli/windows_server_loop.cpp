// SPDX-License-Identifier: MIT
// The command's fetches on Windows: the fetch's state machine over the Windows Sockets adapter, run on
// this thread's message loop, and Ctrl+C and Ctrl+Break.
#include "cli/server_loop.h"

#include "core/fetch/fetch_machine.h"
#include "win32/console_stop.h"
#include "win32/winsock_connection.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace varkon::cli {
namespace {

using Clock = std::chrono::steady_clock;

class WindowsServerLoop final : public ServerLoop {
public:
    WindowsServerLoop(fetch::Endpoint server, std::chrono::seconds timeout)
        : m_machine(std::move(server), m_connection, m_collector, timeout) {
        m_connection.setEventSink(&m_machine);
    }

    ~WindowsServerLoop() override { m_machine.handle(fetch::event::GiveUp{}); }

    fetch::FetchResult fetch(const std::function<void(const std::string& utf8)>& onStatus) override {
        m_collector = fetch::FetchCollector(onStatus);
        // One machine for every fetch, so that each attempt has its own number and a late answer of an earlier one is ignored.
        m_machine.handle(fetch::event::RefreshOrStop{});
        while (!m_collector.ended() && !stopped()) {
            waitForMessages(std::nullopt);
            dispatchMessages();
        }
        if (!m_collector.ended()) {
            m_machine.handle(fetch::event::GiveUp{});
            return {};
        }
        return m_collector.take();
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

    // Hands every waiting message of this thread to its window: the socket's notices, the lookup's answers and the
    // fetch's timer.
    void dispatchMessages() {
        MSG message;
        while (!stopped() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    fetch::FetchCollector m_collector;
    win::WinsockConnection m_connection;
    fetch::FetchMachine m_machine;
    std::unique_ptr<win::ConsoleStop> m_stop;
};

} // namespace

std::unique_ptr<ServerLoop> MakeServerLoop(fetch::Endpoint server, std::chrono::seconds timeout, int&, char**) {
    return std::make_unique<WindowsServerLoop>(std::move(server), timeout);
}

} // namespace varkon::cli
