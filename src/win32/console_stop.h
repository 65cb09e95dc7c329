// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace varkon::win {

// Ctrl+C and Ctrl+Break as a request to stop, seen by the message loop: the console's handler,
// which the system runs on a thread of its own, only sets a flag and signals an event that the
// loop waits on, so the program stops between two of its own steps, never inside one, and
// returns from main as usual. Other console events keep their default handling. The handler
// goes when the object goes.
class ConsoleStop {
public:
    // Installs the handler. One instance at a time.
    ConsoleStop();
    ~ConsoleStop();
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;

    // True once Ctrl+C or Ctrl+Break came.
    bool stopped() const;
    // A manual-reset event, signalled once a stop request came; for the loop's waits.
    HANDLE event() const { return m_event; }

private:
    HANDLE m_event = nullptr;
    bool m_installed = false;
};

} // namespace varkon::win
