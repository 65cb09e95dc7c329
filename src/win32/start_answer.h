// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace varkon::win {

// The program's command line as UTF-8 arguments, without the program's name.
std::vector<std::string> StartArguments();

// Shows the answer to --help, --version or a wrong call (utf8, ending in a newline) where the
// caller can read it: the standard output, or the standard error for a wrong call, when the
// program was given one (a file or a pipe); else the console of the command prompt that started
// it; else, started from Explorer or a shortcut, a message box.
void ShowStartAnswer(const std::string& utf8, bool wrongCall);

} // namespace varkon::win
