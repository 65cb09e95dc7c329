// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/platform.h"

#include <string>
#include <string_view>

// The program's texts meet the Win32 API here: UTF-8 and page bytes become UTF-16 for the
// wide-character calls, and what the user types comes back as UTF-8.
namespace varkon::win {

// The conversions between UTF-8 and the wide-character API are the platform's.
using platform::Utf8FromWide;
using platform::WideFromUtf8;

// Writes page bytes (Windows-1251) as UTF-16 into out[0, capacity), cut to capacity - 1 characters and ended with a NUL; nothing for a capacity of 0.
void Write1251AsWide(std::string_view bytes, wchar_t* out, std::size_t capacity) noexcept;

} // namespace varkon::win
