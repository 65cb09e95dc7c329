// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace varkon::win {

// The window's notices about friends, the system's way: an icon in the notification area, there only while
// notices are wanted, whose balloon tells who came online, and the taskbar button flashing until the window is
// brought to the front when it is not there already. A click on the icon or its balloon comes back to the owner
// window as the callback message.
class FriendNotices {
public:
    // Notices of owner's (a top-level window that outlives this), whose icon reports clicks as callbackMessage.
    FriendNotices(HWND owner, UINT callbackMessage);
    ~FriendNotices();
    FriendNotices(const FriendNotices&) = delete;
    FriendNotices& operator=(const FriendNotices&) = delete;

    // The icon is added or removed as wanted; true when it is there as wanted (a removal always succeeds).
    bool setWanted(bool wanted);
    // Whether the icon is in the notification area.
    bool iconShown() const noexcept { return m_shown; }
    // Tells title and text (UTF-8) in a balloon from the icon, and flashes the owner's taskbar button when the owner is not the foreground window; the owner is never brought forward. True when the system took the balloon; false without the icon.
    bool announce(const std::string& title, const std::string& text);
    // Removes the icon, for the owner's destruction; it comes back with setWanted(true).
    void remove();

    // A message the owner window received: the icon is added again when the taskbar was made anew (Explorer restarted) while it was wanted; true when the message was that one.
    bool taskbarCreated(UINT message);
    // Whether the callback message's lParam is the user choosing the icon or its balloon, asking for the window.
    static bool AsksForWindow(LPARAM lParam) noexcept;

private:
    NOTIFYICONDATAW iconData() const;
    bool add();

    HWND m_owner;
    UINT m_callbackMessage;
    UINT m_taskbarCreated;
    bool m_wanted = false;
    bool m_shown = false;
};

} // namespace varkon::win
