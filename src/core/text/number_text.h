// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's two number formats: the strict integer rule that decides which page
// cells are numbers, and the shortest decimal text in which numbers are shown.
namespace varkon::text {

// The integer rule: blanks (code 32), one optional sign, then decimal digits in int32 range or "$"/"x"/"X"/"0x"/"0X" and 1-8 significant hex digits (a 32-bit pattern), and nothing after; otherwise nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept;

namespace detail {
// ParseInt32(text, isDecimalText) for the texts its inline part leaves.
std::optional<std::int32_t> ParseInt32Rest(std::string_view text, bool& isDecimalText) noexcept;
} // namespace detail

// ParseInt32(text), and in isDecimalText whether text is already DecimalText of the value (then it need not be
// written again); a page's number cells mostly are, and are read here inline, without the general rule's detours.
inline std::optional<std::int32_t> ParseInt32(std::string_view text, bool& isDecimalText) noexcept {
    const std::size_t n = text.size();
    const bool negative = n > 1 && text[0] == '-';
    const std::size_t digits = n - (negative ? 1 : 0);
    // Nine digits always fit an int32. Such a text is its value's decimal text unless it has a leading zero
    // ("0" alone excepted) or is "-0".
    if (n == 0 || digits > 9) return detail::ParseInt32Rest(text, isDecimalText);
    std::int32_t magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < n; ++i) {
        const auto digit = static_cast<unsigned char>(text[i] - '0');
        if (digit > 9) return detail::ParseInt32Rest(text, isDecimalText);
        magnitude = magnitude * 10 + digit;
    }
    const char first = text[negative ? 1 : 0];
    isDecimalText = first != '0' || (digits == 1 && !negative);
    return negative ? -magnitude : magnitude;
}

// Shortest decimal text of a value: "-" for negatives, no sign otherwise, no leading zeros, no grouping.
std::string DecimalText(std::int32_t value);

// The longest decimal text of an int32 ("-2147483648").
inline constexpr std::size_t kMaxDecimalTextLength = 11;

// DecimalText(value) written to out, which has room for kMaxDecimalTextLength bytes; returns its length.
std::size_t WriteDecimalText(std::int32_t value, char* out) noexcept;

} // namespace varkon::text
