// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Where the program's Windows-1251 bytes meet Qt's strings: the screen, the keyboard,
// Qt's own texts. Both directions use the same index as codepage1251.h.
namespace varkon::text {

// The text Windows-1251 bytes show on the screen; every byte decodes.
QString FromCp1251(std::string_view cp1251);

// The Windows-1251 bytes of a Qt text; a character the code page lacks becomes '?'.
std::string ToCp1251(const QString& text);

} // namespace varkon::text
