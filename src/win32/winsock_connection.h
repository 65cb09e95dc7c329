// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "win32/name_lookup.h"

#include <windows.h>
#include <winsock2.h>

#include <memory>
#include <string>
#include <vector>

namespace varkon::win {

// The fetch's connection on Windows Sockets: it carries out the state machine's connection
// actions (LookUp, Connect, Send, Close) and its timer (StartTimer, StopTimer, answered by
// TimedOut from a WM_TIMER of its own), and turns what the system reports into the machine's
// events. The socket reports to a message-only window of its own through WSAAsyncSelect
// (FD_CONNECT, FD_READ, FD_CLOSE, and FD_WRITE while a request waits to be sent), so every event
// comes on the thread that runs the message loop, modal boxes included. Name lookups run in the
// system's background (NameLookup) and end as a message to the same window; a given-up one is
// cancelled, and the connection's end waits for every lookup still running before it takes the
// window down and shuts Windows Sockets down. It holds no rule of the fetch.
class WinsockConnection : public fetch::ActionSink {
public:
    // Makes the notification window; must be created on the thread that runs the message loop. Windows Sockets start with the first lookup.
    WinsockConnection();
    ~WinsockConnection() override;
    WinsockConnection(const WinsockConnection&) = delete;
    WinsockConnection& operator=(const WinsockConnection&) = delete;

    // Where the events go; events must outlive the connection (or be replaced first). Without one, events are dropped.
    void setEventSink(fetch::EventSink* events) { m_events = events; }

    // True when the notification window exists; false when the system refused to make it.
    bool isReady() const { return m_window != nullptr; }

    // Carries out LookUp, Connect, Send, Close, StartTimer and StopTimer; an action of an attempt other than the current one, and every other action, does nothing.
    void carryOut(const fetch::FetchAction& action) override;

    // True from just before Connected until the attempt's Close (or its failure).
    bool isActive() const { return m_state == State::Active; }

private:
    enum class State { Idle, LookingUp, Connecting, Active };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void lookUp(const fetch::action::LookUp& lookUp);
    void lookupFinished(const NameLookup* lookup);
    void connectTo(const fetch::action::Connect& connect);
    void sendBytes(const fetch::action::Send& send);
    void socketNotice(SOCKET socket, int notice, int error);
    void connectionMade();
    void readAvailable(bool closing);
    void flushPendingOutput();
    bool selectNotices(long notices);
    void release();
    void deliver(const fetch::FetchEvent& event);
    void failConnection(int code);
    void failOnApi(int code, fetch::Operation operation);
    bool isCurrent(fetch::Attempt attempt, State state) const { return attempt == m_attempt && m_state == state; }

    HWND m_window = nullptr;
    bool m_started = false;
    fetch::EventSink* m_events = nullptr;
    State m_state = State::Idle;
    fetch::Attempt m_attempt = 0;
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_pendingOutput;
    std::unique_ptr<char[]> m_readChunk;
    // The lookups whose end has not come yet; the last one is the current attempt's when it is looking up.
    std::vector<std::unique_ptr<NameLookup>> m_lookups;
};

} // namespace varkon::win
