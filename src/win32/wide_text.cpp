// SPDX-License-Identifier: MIT
#include "win32/wide_text.h"

#include "core/text/codepage1251.h"

namespace varkon::win {

void Write1251AsWide(std::string_view bytes, wchar_t* out, std::size_t capacity) noexcept {
    if (capacity == 0) return;
    const std::size_t count = bytes.size() < capacity - 1 ? bytes.size() : capacity - 1;
    // Every Windows-1251 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<wchar_t>(text::CodePointOf1251(static_cast<unsigned char>(bytes[i])));
    out[count] = L'\0';
}

} // namespace varkon::win
