// SPDX-License-Identifier: MIT
#include "win32/name_lookup.h"

#include "win32/system_message.h"
#include "win32/wide_text.h"

#include <cstddef>

// Windows 8's cancel call, which MinGW-w64's headers leave out though its import library has it.
extern "C" DECLSPEC_IMPORT int WSAAPI GetAddrInfoExCancel(LPHANDLE handle);

namespace varkon::win {
namespace {

// The next entry of a lookup's answer. MinGW-w64's header declares the link with another spelling of the
// structure's tag, so it is taken back to the structure it is.
const ADDRINFOEXW* Next(const ADDRINFOEXW* entry) {
    return reinterpret_cast<const ADDRINFOEXW*>(entry->ai_next);
}

// The numeric text of a socket address ("192.0.2.10", "::1"); "" when the system cannot write it.
std::string AddressText(const sockaddr* address, std::size_t length) {
    wchar_t host[NI_MAXHOST] = {};
    if (GetNameInfoW(address, static_cast<int>(length), host, NI_MAXHOST, nullptr, 0, NI_NUMERICHOST) != 0) return {};
    return Utf8FromWide(host);
}

} // namespace

NameLookup::NameLookup(HWND window, UINT message, const std::wstring& host) : m_window(window), m_message(message) {
    m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ADDRINFOEXW hints = {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The system's header declares the completion routine's type as an opaque pointer.
    const int started = GetAddrInfoExW(host.c_str(), nullptr, NS_ALL, nullptr, &hints, &m_found, nullptr, &m_overlapped,
                                       reinterpret_cast<LPLOOKUPSERVICE_COMPLETION_ROUTINE>(&Completed), &m_cancel);
    // Any other answer than "pending" is the end already, and the routine is not called.
    if (started != WSA_IO_PENDING) finish(started);
}

NameLookup::~NameLookup() {
    cancel();
    // Alertable, in case the system delivers the completion to this thread.
    if (m_done != nullptr)
        while (WaitForSingleObjectEx(m_done, INFINITE, TRUE) == WAIT_IO_COMPLETION) {
        }
    if (m_found != nullptr) FreeAddrInfoExW(m_found);
    if (m_done != nullptr) CloseHandle(m_done);
}

void NameLookup::cancel() {
    if (m_cancel == nullptr) return;
    if (WaitForSingleObject(m_done, 0) == WAIT_TIMEOUT) GetAddrInfoExCancel(&m_cancel);
    m_cancel = nullptr;
}

void CALLBACK NameLookup::Completed(DWORD error, DWORD, LPWSAOVERLAPPED overlapped) {
    reinterpret_cast<NameLookup*>(overlapped)->finish(static_cast<int>(error));
}

// The last touch of the object by the system's side: posting the end and then signalling it.
void NameLookup::finish(int error) {
    m_error = error;
    PostMessageW(m_window, m_message, 0, reinterpret_cast<LPARAM>(this));
    SetEvent(m_done);
}

NameLookup::Answer NameLookup::answer() const {
    Answer answer;
    if (m_error != 0) {
        answer.code = m_error;
        answer.message = SystemMessage(static_cast<unsigned long>(m_error));
        return answer;
    }
    // IPv4 first, as the status server is reached by its IPv4 address where it has one.
    for (int family : {AF_INET, AF_INET6})
        for (const ADDRINFOEXW* entry = m_found; entry != nullptr && answer.address.empty(); entry = Next(entry))
            if (entry->ai_family == family) answer.address = AddressText(entry->ai_addr, entry->ai_addrlen);
    if (answer.address.empty()) {
        answer.code = WSAHOST_NOT_FOUND;
        answer.message = SystemMessage(WSAHOST_NOT_FOUND);
    }
    return answer;
}

} // namespace varkon::win
