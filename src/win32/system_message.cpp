// SPDX-License-Identifier: MIT
#include "win32/system_message.h"

#include "win32/wide_text.h"

#include <windows.h>

#include <string_view>

namespace varkon::win {

// Looks a code up in the system's message table and turns the text into UTF-8 with trailing line
// breaks cut.
std::string SystemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return {};
    std::wstring_view message(buffer, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.remove_suffix(1);
    // The view points into buffer, so the conversion has to come before LocalFree.
    std::string utf8 = Utf8FromWide(message);
    LocalFree(buffer);
    return utf8;
}

} // namespace varkon::win
