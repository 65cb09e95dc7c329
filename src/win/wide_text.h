// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The program's texts meet the Win32 API here: UTF-8 and page bytes become UTF-16 for the
// wide-character calls, and what the user types comes back as UTF-8.
namespace varkon::win {

// UTF-16 of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

// UTF-8 of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

// Writes page bytes (Windows-1251) as UTF-16 into out[0, capacity), cut to capacity - 1 characters and ended with a NUL; nothing for a capacity of 0.
void Write1251AsWide(std::string_view bytes, wchar_t* out, std::size_t capacity) noexcept;

} // namespace varkon::win
