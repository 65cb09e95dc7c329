// SPDX-License-Identifier: MIT
#include "win32/winsock_connection.h"

#include "win32/system_message.h"
#include "win32/wide_text.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace varkon::win {
namespace {

// The socket's notices and the lookup's answer, as messages to the connection's window.
constexpr UINT kSocketMessage = WM_APP + 1;
constexpr UINT kLookupMessage = WM_APP + 2;
// The fetch's one timer on the connection's window.
constexpr UINT_PTR kFetchTimer = 1;

// The most bytes read for one Received event when the receiver lends no room of its own.
constexpr std::size_t kReadChunk = 256 * 1024;
// One read notice stops after this much (the close's excepted, which reads to the end).
constexpr std::size_t kMaxReadPerNotice = 1024 * 1024;

constexpr const wchar_t* kWindowClass = L"VarkonWinsockConnection";

// The numeric text of a socket address ("192.0.2.10", "::1"); "" when the system cannot write it.
std::string AddressText(const sockaddr* address, int length) {
    wchar_t host[NI_MAXHOST] = {};
    if (GetNameInfoW(address, length, host, NI_MAXHOST, nullptr, 0, NI_NUMERICHOST) != 0) return {};
    return Utf8FromWide(host);
}

} // namespace

WinsockConnection::WinsockConnection() : m_readChunk(std::make_unique<char[]>(kReadChunk)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinsockConnection::~WinsockConnection() {
    // Each lookup is given up and waited for, so none ends after the window or Windows Sockets are gone.
    for (const auto& lookup : m_lookups) lookup->cancel();
    m_lookups.clear();
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    if (m_window != nullptr) {
        KillTimer(m_window, kFetchTimer);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    if (m_started) WSACleanup();
}

LRESULT CALLBACK WinsockConnection::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* connection = reinterpret_cast<WinsockConnection*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kLookupMessage) {
        if (connection != nullptr) connection->lookupFinished(reinterpret_cast<const NameLookup*>(lParam));
        return 0;
    }
    if (message == kSocketMessage) {
        if (connection != nullptr)
            connection->socketNotice(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        return 0;
    }
    if (message == WM_TIMER && wParam == kFetchTimer) {
        // One answer a StartTimer: the machine sets it again when it wants another.
        KillTimer(window, kFetchTimer);
        if (connection != nullptr) connection->deliver(fetch::event::TimedOut{});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void WinsockConnection::carryOut(const fetch::FetchAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, fetch::action::LookUp>) {
                lookUp(a);
            } else if constexpr (std::is_same_v<A, fetch::action::Connect>) {
                connectTo(a);
            } else if constexpr (std::is_same_v<A, fetch::action::Send>) {
                if (isCurrent(a.attempt, State::Active)) sendBytes(a);
            } else if constexpr (std::is_same_v<A, fetch::action::Close>) {
                if (a.attempt == m_attempt) release();
            } else if constexpr (std::is_same_v<A, fetch::action::StartTimer>) {
                // USER_TIMER_MINIMUM is the shortest wait the system keeps; an early answer is set again by the machine.
                const auto milliseconds =
                    std::clamp<long long>(a.after.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
                SetTimer(m_window, kFetchTimer, static_cast<UINT>(milliseconds), nullptr);
            } else if constexpr (std::is_same_v<A, fetch::action::StopTimer>) {
                KillTimer(m_window, kFetchTimer);
            }
        },
        action);
}

// Windows Sockets start with the first attempt; when they cannot, the lookup fails with the system's reason.
void WinsockConnection::lookUp(const fetch::action::LookUp& lookUp) {
    release();
    if (!m_started) {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    m_attempt = lookUp.attempt;
    m_state = State::LookingUp;
    m_lookups.push_back(std::make_unique<NameLookup>(m_window, kLookupMessage, WideFromUtf8(lookUp.host)));
}

// The current attempt's lookup is the last one started; an earlier one ends here only to be let go.
void WinsockConnection::lookupFinished(const NameLookup* lookup) {
    const auto found = std::find_if(m_lookups.begin(), m_lookups.end(),
                                    [lookup](const std::unique_ptr<NameLookup>& item) { return item.get() == lookup; });
    if (found == m_lookups.end()) return;
    const bool current = m_state == State::LookingUp && found + 1 == m_lookups.end();
    const NameLookup::Answer answer = (*found)->answer();
    m_lookups.erase(found);
    if (!current) return;
    const fetch::Attempt attempt = m_attempt;
    if (answer.address.empty()) {
        release();
        deliver(fetch::event::LookupFailed{attempt, answer.message});
        return;
    }
    deliver(fetch::event::LookupDone{attempt, answer.address});
}

void WinsockConnection::connectTo(const fetch::action::Connect& connect) {
    if (!isCurrent(connect.attempt, State::LookingUp)) return;
    m_state = State::Connecting;
    ADDRINFOW hints = {};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* address = nullptr;
    const std::wstring port = std::to_wstring(connect.port);
    if (GetAddrInfoW(WideFromUtf8(connect.address).c_str(), port.c_str(), &hints, &address) != 0) {
        failConnection(WSAEAFNOSUPPORT);
        return;
    }
    m_socket = socket(address->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) {
        FreeAddrInfoW(address);
        failConnection(WSAGetLastError());
        return;
    }
    // Selecting notices also makes the socket non-blocking, so the connection goes on in the background.
    if (!selectNotices(FD_CONNECT | FD_READ | FD_CLOSE)) {
        FreeAddrInfoW(address);
        failConnection(WSAGetLastError());
        return;
    }
    const int result = ::connect(m_socket, address->ai_addr, static_cast<int>(address->ai_addrlen));
    const int error = result == SOCKET_ERROR ? WSAGetLastError() : 0;
    FreeAddrInfoW(address);
    if (error != 0 && error != WSAEWOULDBLOCK) failConnection(error);
}

bool WinsockConnection::selectNotices(long notices) {
    return WSAAsyncSelect(m_socket, m_window, kSocketMessage, notices) == 0;
}

void WinsockConnection::socketNotice(SOCKET socket, int notice, int error) {
    if (socket != m_socket || m_socket == INVALID_SOCKET) return;
    switch (notice) {
    case FD_CONNECT:
        if (m_state != State::Connecting) return;
        if (error != 0)
            failConnection(error);
        else
            connectionMade();
        return;
    case FD_READ:
        if (m_state != State::Active) return;
        if (error != 0)
            failOnApi(error, fetch::Operation::Receive);
        else
            readAvailable(false);
        return;
    case FD_WRITE:
        if (m_state == State::Active) flushPendingOutput();
        return;
    case FD_CLOSE:
        if (m_state != State::Active) return;
        if (error != 0)
            failOnApi(error, fetch::Operation::Receive);
        else
            readAvailable(true);
        return;
    default: return;
    }
}

void WinsockConnection::connectionMade() {
    sockaddr_storage peer = {};
    int length = sizeof peer;
    if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &length) == SOCKET_ERROR) {
        failConnection(WSAGetLastError());
        return;
    }
    m_state = State::Active;
    deliver(fetch::event::Connected{m_attempt, AddressText(reinterpret_cast<const sockaddr*>(&peer), length)});
}

// Reads what has arrived, straight into the receiver's buffer when it lends one; after the peer's orderly close,
// everything up to the end and then PeerClosed.
void WinsockConnection::readAvailable(bool closing) {
    const fetch::Attempt attempt = m_attempt;
    std::size_t total = 0;
    bool ended = false;
    bool drained = false;
    int error = 0;
    while (!ended && !drained && error == 0 && (closing || total < kMaxReadPerNotice)) {
        std::span<char> room = m_events ? m_events->receiveRoom() : std::span<char>();
        if (room.empty()) room = std::span<char>(m_readChunk.get(), kReadChunk);
        std::size_t filled = 0;
        while (filled < room.size()) {
            const int count = recv(m_socket, room.data() + filled, static_cast<int>(room.size() - filled), 0);
            if (count > 0) {
                filled += static_cast<std::size_t>(count);
                continue;
            }
            if (count == 0) {
                ended = true;
            } else {
                error = WSAGetLastError();
                if (error == WSAEWOULDBLOCK) error = 0;
                drained = error == 0;
            }
            break;
        }
        if (filled == 0) break;
        total += filled;
        deliver(fetch::event::Received{attempt, std::string_view(room.data(), filled)});
        if (!isCurrent(attempt, State::Active)) return;
    }
    if (error != 0) {
        failOnApi(error, fetch::Operation::Receive);
        return;
    }
    if (closing || ended) {
        if (!closing) return; // FD_CLOSE follows and ends the transfer.
        release();
        deliver(fetch::event::PeerClosed{attempt});
    }
}

void WinsockConnection::sendBytes(const fetch::action::Send& send) {
    m_pendingOutput += send.bytes;
    flushPendingOutput();
}

void WinsockConnection::flushPendingOutput() {
    while (!m_pendingOutput.empty()) {
        const int sent = ::send(m_socket, m_pendingOutput.data(), static_cast<int>(m_pendingOutput.size()), 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                // The rest goes when the system has room again.
                if (!selectNotices(FD_READ | FD_WRITE | FD_CLOSE)) failOnApi(WSAGetLastError(), fetch::Operation::Send);
                return;
            }
            failOnApi(error, fetch::Operation::Send);
            return;
        }
        m_pendingOutput.erase(0, static_cast<std::size_t>(sent));
    }
    selectNotices(FD_READ | FD_CLOSE);
}

// The attempt is released before the event goes out, so that whatever the event leads to may open the next one.
void WinsockConnection::failConnection(int code) {
    const fetch::Attempt attempt = m_attempt;
    release();
    deliver(fetch::event::ConnectFailed{attempt, code});
}

void WinsockConnection::failOnApi(int code, fetch::Operation operation) {
    const fetch::Attempt attempt = m_attempt;
    release();
    deliver(fetch::event::CallFailed{attempt, code, SystemMessage(static_cast<unsigned long>(code)), operation});
}

void WinsockConnection::release() {
    if (m_state == State::LookingUp)
        for (const auto& lookup : m_lookups) lookup->cancel();
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    m_pendingOutput.clear();
    m_state = State::Idle;
}

void WinsockConnection::deliver(const fetch::FetchEvent& event) {
    if (m_events != nullptr) m_events->handle(event);
}

} // namespace varkon::win
