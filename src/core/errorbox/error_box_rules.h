// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The two rules of the application's error box, on UTF-8 texts.
namespace varkon::errorbox {

// The box text: the error's text, with "." appended when its last byte sorts after "." (unsigned byte order; every byte of a non-ASCII character does).
std::string ErrorBoxText(std::string_view message);

// The box caption: the program file's name without directory, cut at its first ".", all but the first character lower-cased as Windows-1251 letters are (A-Z and the Cyrillic capitals; other characters stay).
std::string ErrorBoxCaption(std::string_view programPath);

} // namespace varkon::errorbox
