// SPDX-License-Identifier: MIT
#include "fetch/status_fetch.h"

#include <type_traits>
#include <utility>

namespace varkon::fetch {

// Connects a FetchMachine to Qt: commands enter it as events through handle(), and the actions it
// shows come back through carryOut() as signals or error reports. This constructor creates the
// socket first because the machine takes it as its connection, then makes the machine the socket's
// event sink; the other leaves m_socket null.
StatusFetch::StatusFetch(Endpoint server, report::ErrorReporter& errors, QObject* parent, const SocketSystem& system,
                         std::chrono::seconds timeout)
    : QObject(parent), m_errors(errors), m_socket(new ClientSocket(this, system)),
      m_machine(std::move(server), *m_socket, *this, timeout) {
    m_socket->setEventSink(&m_machine);
}

StatusFetch::StatusFetch(Endpoint server, report::ErrorReporter& errors, ActionSink& connection, QObject* parent)
    : QObject(parent), m_errors(errors), m_machine(std::move(server), connection, *this) {}

StatusFetch::~StatusFetch() {
    // Left to the QObject base, the child socket would outlive m_machine, its event sink; deleting
    // null does nothing.
    delete m_socket;
}

void StatusFetch::refreshOrStop() {
    m_machine.handle(event::RefreshOrStop{});
}

void StatusFetch::abandon() {
    m_machine.handle(event::GiveUp{});
}

void StatusFetch::carryOut(const FetchAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            // Each action type is matched at compile time; one without a branch is ignored.
            if constexpr (std::is_same_v<A, action::FetchStarting>)
                emit fetchStarting();
            else if constexpr (std::is_same_v<A, action::ShowStatus>)
                emit statusText(a.text);
            else if constexpr (std::is_same_v<A, action::HandOverPage>)
                emit pageReceived(a.page);
            else if constexpr (std::is_same_v<A, action::ReportError>)
                m_errors.reportError(a.text);
            else if constexpr (std::is_same_v<A, action::FetchEnded>)
                emit fetchEnded();
        },
        action);
}

} // namespace varkon::fetch
