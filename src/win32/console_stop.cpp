// SPDX-License-Identifier: MIT
#include "win32/console_stop.h"

#include <atomic>

namespace varkon::win {
namespace {

// Turns a console stop request into a flag to poll and an event to wait on. The handler is a plain
// function without a context argument, so it reaches the ConsoleStop object's event through these
// globals.
std::atomic<bool> g_stopRequested{false};
std::atomic<HANDLE> g_stopEvent{nullptr};

BOOL WINAPI NoteConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    // Set before the event, so that a loop woken by it finds stopped() true.
    g_stopRequested = true;
    if (const HANDLE event = g_stopEvent.load(); event != nullptr) SetEvent(event);
    return TRUE;
}

} // namespace

ConsoleStop::ConsoleStop() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    g_stopRequested = false;
    g_stopEvent = m_event;
    m_installed = SetConsoleCtrlHandler(NoteConsoleControl, TRUE) != 0;
}

ConsoleStop::~ConsoleStop() {
    // Uninstalled before the event handle is closed.
    if (m_installed) SetConsoleCtrlHandler(NoteConsoleControl, FALSE);
    g_stopEvent = nullptr;
    if (m_event != nullptr) CloseHandle(m_event);
}

bool ConsoleStop::stopped() const {
    return g_stopRequested;
}

} // namespace varkon::win
