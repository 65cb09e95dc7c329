// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Writing UTF-8: the one encoder of code points the program's conversions use.
namespace varkon::text {

// Whether a UTF-16 code unit is the first half of a surrogate pair.
constexpr bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Whether a UTF-16 code unit is the second half of a surrogate pair.
constexpr bool IsLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the UTF-8 bytes of codePoint (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 of UTF-16 code units: a surrogate pair becomes its one character, a surrogate without its partner U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

} // namespace varkon::text
