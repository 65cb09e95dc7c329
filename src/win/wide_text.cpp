// SPDX-License-Identifier: MIT
#include "win/wide_text.h"

#include "text/codepage1251.h"

#include <windows.h>

namespace varkon::win {

// Converts text for the Win32 calls and back. The two UTF-8 conversions call the API twice, first
// to measure and then to fill; the explicit size keeps a terminator out of the count, and empty
// text returns early because the API treats a size of 0 as an error. The Windows-1251 one
// allocates nothing and fills the caller's buffer.
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

void Write1251AsWide(std::string_view bytes, wchar_t* out, std::size_t capacity) noexcept {
    if (capacity == 0) return;
    // One place is kept for the NUL: 10 bytes into a capacity of 4 give 3 characters and the NUL.
    const std::size_t count = bytes.size() < capacity - 1 ? bytes.size() : capacity - 1;
    // Every Windows-1251 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<wchar_t>(text::CodePointOf1251(static_cast<unsigned char>(bytes[i])));
    out[count] = L'\0';
}

} // namespace varkon::win
