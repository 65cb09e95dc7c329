// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace varkon::text {

// UTF-8 of UTF-16 code units: a surrogate pair becomes its one character, a surrogate without its partner U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

} // namespace varkon::text
