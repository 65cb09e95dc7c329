// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "qt/fetch/socket_system.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace varkon::fetch {

// The fetch's connection on POSIX sockets, driven by the Qt event loop: it carries out the
// state machine's connection actions (LookUp, Connect, Send, Close) and its timer (StartTimer,
// StopTimer, answered by TimedOut), and turns what the system
// reports into the machine's events, with Windows Sockets error codes and the system's messages
// in UTF-8. It holds no rule of the fetch. Every event comes on the thread that owns the socket;
// the name lookup waits on a thread of its own, which a given-up attempt simply leaves behind,
// so that neither a Close nor the program's end waits for a lookup that hangs.
class ClientSocket : public QObject, public ActionSink {
    Q_OBJECT
public:
    // Every system call goes through system, which must outlive the socket.
    explicit ClientSocket(QObject* parent = nullptr, const SocketSystem& system = RealSocketSystem());
    ~ClientSocket() override;

    // Where the events go; events must outlive the socket (or be replaced first). Without one, events are dropped.
    void setEventSink(EventSink* events) { m_events = events; }

    // Carries out LookUp, Connect, Send, Close, StartTimer and StopTimer; an action of an attempt other than the current one, and every other action, does nothing.
    void carryOut(const FetchAction& action) override;

    // True from just before Connected until the attempt's Close (or its failure).
    bool isActive() const { return m_state == State::Active; }
    // True while a lookup or a connection attempt is pending.
    bool isOpening() const { return m_state == State::LookingUp || m_state == State::Connecting; }

private:
    enum class State { Idle, LookingUp, Connecting, Active };
    struct LookupRelay;

    void lookUp(const action::LookUp& lookUp);
    void lookupFinished(Attempt attempt, const ResolvedHost& answer);
    void connectTo(const action::Connect& connect);
    void sendBytes(const action::Send& send);
    void onWritable();
    void onReadable();
    void failPendingRead(Attempt attempt);
    void flushPendingOutput();
    void release();
    bool isCurrent(Attempt attempt, State state) const { return attempt == m_attempt && m_state == state; }
    void deliver(const FetchEvent& event);
    void failConnection(int errorNumber);
    void failOnApi(int errorNumber, Operation operation);

    const SocketSystem& m_system;
    EventSink* m_events = nullptr;
    State m_state = State::Idle;
    Attempt m_attempt = 0;
    std::shared_ptr<LookupRelay> m_lookup;
    int m_descriptor = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<char> m_readChunk;
    std::string m_pendingOutput;
    int m_pendingReadError = 0;
};

// The Windows Sockets error code for a system error number (ECONNREFUSED is 10061, ...).
int WinsockErrorCode(int errorNumber);

// The system's message for an error number as the user's locale words it, in UTF-8.
std::string SystemMessage(int errorNumber);

} // namespace varkon::fetch
