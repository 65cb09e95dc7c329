// SPDX-License-Identifier: MIT
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <string>

namespace varkon::win {

// One host name looked up in the background by GetAddrInfoExW with an overlapped completion:
// its end is posted to a window as a message whose LPARAM is the lookup, and it can be given up
// with GetAddrInfoExCancel. No thread of the program's own is involved, and the lookup never
// outlives its object: the destructor gives it up and waits until the system is done with it,
// so that nothing is posted after it and Windows Sockets may be shut down right after.
class NameLookup {
public:
    // What the lookup found: an address to connect to, or the Windows Sockets code and the system's message.
    struct Answer {
        std::string address; // numeric, "" when the lookup failed
        int code = 0;
        std::string message; // UTF-8
    };

    // Starts looking host up; the end is posted to window (which must outlive the object) as message with LPARAM this.
    NameLookup(HWND window, UINT message, const std::wstring& host);
    ~NameLookup();
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    // Asks the system to give the lookup up; it still ends with a posted message (with a failure).
    void cancel();
    // After the message came: the first IPv4 address found, else the first IPv6 one, or the failure.
    Answer answer() const;

private:
    static void CALLBACK Completed(DWORD error, DWORD bytes, LPWSAOVERLAPPED overlapped);
    void finish(int error);

    // First, so that the system's overlapped pointer is the lookup's.
    OVERLAPPED m_overlapped = {};
    HWND m_window;
    UINT m_message;
    HANDLE m_done = nullptr; // signalled after the end was posted
    HANDLE m_cancel = nullptr;
    ADDRINFOEXW* m_found = nullptr;
    int m_error = 0;
};

} // namespace varkon::win
