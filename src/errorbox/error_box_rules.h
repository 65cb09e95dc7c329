// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The two rules of the application's error box, on Windows-1251 bytes.
namespace varkon::errorbox {

// The box text: the error's text, with "." appended when its last byte sorts after "." (unsigned byte order).
std::string ErrorBoxText(std::string_view message);

// The box caption: the program file's name without directory, cut at its first ".", all but the first byte lower-cased.
std::string ErrorBoxCaption(std::string_view programPath);

} // namespace varkon::errorbox
