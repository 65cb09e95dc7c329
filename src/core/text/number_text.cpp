// SPDX-License-Identifier: MIT
#include "core/text/number_text.h"

#include <charconv>

namespace varkon::text {
namespace {

// Converts between text and int32 in both directions. ParseInt32 consumes blanks and a sign, then
// picks the hexadecimal or the decimal branch by the prefix, and gives nullopt at the first
// character that does not fit. ParseInt32Rest runs it and then writes the value back through
// WriteDecimalText to learn whether the text was already in its shortest form.
int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Catches an empty text, blanks alone and a sign with nothing after it, so text[pos] below is
    // in range.
    if (pos >= n) return std::nullopt;

    std::size_t hexStart = std::string_view::npos;
    if (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X') {
        hexStart = pos + 1;
    } else if (text[pos] == '0' && pos + 1 < n && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hexStart = pos + 2;
    }

    if (hexStart != std::string_view::npos) {
        if (hexStart >= n) return std::nullopt;
        std::uint32_t pattern = 0;
        int significant = 0;
        for (std::size_t i = hexStart; i < n; ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0) return std::nullopt;
            // Leading zeros do not count towards the eight digits: "$0000000001" is 1, and "$0"
            // leaves pattern at 0.
            if (significant == 0 && digit == 0) continue;
            if (++significant > 8) return std::nullopt;
            pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
        }
        // Negation is done unsigned, where it wraps: "-$1" becomes 0xFFFFFFFF, read as -1.
        if (negative) pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }

    // Accumulate the magnitude in 64 bits and stop as soon as it can no longer fit.
    constexpr std::int64_t kLimit = 2147483648LL;
    std::int64_t magnitude = 0;
    for (std::size_t i = pos; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so magnitude never exceeds 2147483648 * 10 + 9 and cannot
        // overflow 64 bits, however long the text.
        if (magnitude > kLimit) return std::nullopt;
    }
    // The limit is one above the int32 maximum because "-2147483648" is valid; without the minus
    // it is out of range.
    if (!negative && magnitude == kLimit) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

namespace detail {

std::optional<std::int32_t> ParseInt32Rest(std::string_view text, bool& isDecimalText) noexcept {
    const std::optional<std::int32_t> value = ParseInt32(text);
    char decimal[kMaxDecimalTextLength];
    // "+5" and " 5" parse but differ from the rewritten "5", so they give false; "2147483647"
    // gives true. Without a value nothing is written and the flag is false.
    isDecimalText = value && std::string_view(decimal, WriteDecimalText(*value, decimal)) == text;
    return value;
}

} // namespace detail

std::string DecimalText(std::int32_t value) {
    char buffer[kMaxDecimalTextLength];
    return std::string(buffer, WriteDecimalText(value, buffer));
}

std::size_t WriteDecimalText(std::int32_t value, char* out) noexcept {
    // The buffer holds the longest int32, so to_chars cannot run out of room. It adds no
    // terminating zero; callers must use the returned length.
    return static_cast<std::size_t>(std::to_chars(out, out + kMaxDecimalTextLength, value).ptr - out);
}

} // namespace varkon::text
