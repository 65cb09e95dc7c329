#pragma once

#include <QString>

#include <string>
#include <string_view>

// Where the player list's Windows-1251 bytes meet the screen and the keyboard.
namespace varkon::list {

// The text a Windows-1251 byte string shows on the screen.
QString DisplayText(std::string_view cp1251);

// The Windows-1251 bytes of a text typed by the user; a character the code page lacks becomes '?'.
std::string Cp1251Bytes(const QString& text);

} // namespace varkon::list
