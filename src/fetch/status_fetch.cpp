// SPDX-License-Identifier: MIT
#include "fetch/status_fetch.h"

#include <QTimer>

#include <type_traits>
#include <utility>

namespace varkon::fetch {

StatusFetch::StatusFetch(Endpoint server, report::ErrorReporter& errors, QObject* parent, const SocketSystem& system,
                         std::chrono::seconds timeout)
    : QObject(parent), m_errors(errors), m_machine(std::move(server), *this, timeout),
      m_socket(new ClientSocket(this, system)), m_connection(m_socket) {
    m_socket->setEventSink(&m_machine);
}

StatusFetch::StatusFetch(Endpoint server, report::ErrorReporter& errors, ActionSink& connection, QObject* parent)
    : QObject(parent), m_errors(errors), m_machine(std::move(server), *this), m_connection(&connection) {}

StatusFetch::~StatusFetch() {
    delete m_socket;
}

void StatusFetch::refreshOrStop() {
    m_machine.handle(event::RefreshOrStop{});
}

void StatusFetch::abandon() {
    m_machine.handle(event::GiveUp{});
}

void StatusFetch::carryOut(const FetchAction& action) {
    if (IsConnectionAction(action)) {
        m_connection->carryOut(action);
        return;
    }
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, action::FetchStarting>) {
                emit fetchStarting();
            } else if constexpr (std::is_same_v<A, action::ShowStatus>) {
                emit statusText(a.text);
            } else if constexpr (std::is_same_v<A, action::HandOverPage>) {
                emit pageReceived(a.page);
            } else if constexpr (std::is_same_v<A, action::ReportError>) {
                m_errors.reportError(a.text);
            } else if constexpr (std::is_same_v<A, action::FetchEnded>) {
                emit fetchEnded();
            } else if constexpr (std::is_same_v<A, action::StartTimer>) {
                if (!m_timer) {
                    m_timer = new QTimer(this);
                    m_timer->setSingleShot(true);
                    // A coarse timer may fire up to 5% early; a wait is never given up before the time asked.
                    m_timer->setTimerType(Qt::PreciseTimer);
                    connect(m_timer, &QTimer::timeout, this, [this] {
                        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                            m_timerDeadline - std::chrono::steady_clock::now());
                        if (left.count() > 0)
                            m_timer->start(left);
                        else
                            m_machine.handle(event::TimedOut{});
                    });
                }
                m_timerDeadline = std::chrono::steady_clock::now() + a.after;
                m_timer->start(std::chrono::milliseconds(a.after));
            } else if constexpr (std::is_same_v<A, action::StopTimer>) {
                if (m_timer) m_timer->stop();
            }
        },
        action);
}

} // namespace varkon::fetch
