// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace varkon::win {

// The system's message for a Windows (or Windows Sockets) error code in the user's language, in UTF-8, without its line end; "" when the system has none.
std::string SystemMessage(unsigned long code);

} // namespace varkon::win
