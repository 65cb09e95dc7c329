// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace varkon::win {

// Shows the program's modal error box over owner (may be null): utf8 as the error box rules write it, the program file's name as its caption, one OK button and the stop icon.
void ShowErrorBox(HWND owner, const std::string& utf8);

} // namespace varkon::win
