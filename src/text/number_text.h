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

// Shortest decimal text of a value: "-" for negatives, no sign otherwise, no leading zeros, no grouping.
std::string DecimalText(std::int32_t value);

// The longest decimal text of an int32 ("-2147483648").
inline constexpr std::size_t kMaxDecimalTextLength = 11;

// DecimalText(value) written to out, which has room for kMaxDecimalTextLength bytes; returns its length.
std::size_t WriteDecimalText(std::int32_t value, char* out) noexcept;

} // namespace varkon::text
