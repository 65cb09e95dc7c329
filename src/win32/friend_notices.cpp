// SPDX-License-Identifier: MIT
#include "win32/friend_notices.h"

#include "core/window/window_layout.h"
#include "win32/wide_text.h"

#include <cwchar>

namespace varkon::win {
namespace {

// The one icon of the window.
constexpr UINT kIconId = 1;

// Copies text into a fixed field of N characters, ended with a NUL; a text too long ends with "…" and never splits a surrogate pair.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    std::size_t length = text.size();
    const bool cut = length > N - 1;
    if (cut) {
        length = N - 2;
        if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    }
    std::wmemcpy(field, text.data(), length);
    if (cut) field[length++] = L'\u2026';
    field[length] = L'\0';
}

HICON OwnerIcon(HWND owner) {
    auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICONSM));
    if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICON));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

FriendNotices::FriendNotices(HWND owner, UINT callbackMessage)
    : m_owner(owner), m_callbackMessage(callbackMessage), m_taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")) {}

FriendNotices::~FriendNotices() {
    remove();
}

NOTIFYICONDATAW FriendNotices::iconData() const {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    data.uID = kIconId;
    return data;
}

bool FriendNotices::add() {
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = m_callbackMessage;
    data.hIcon = OwnerIcon(m_owner);
    CopyField(data.szTip, WideFromUtf8(window::kCaption));
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
    m_shown = true;
    // Version 4: a click on the balloon comes as NIN_BALLOONUSERCLICK, a choice of the icon as NIN_SELECT or NIN_KEYSELECT.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

bool FriendNotices::setWanted(bool wanted) {
    m_wanted = wanted;
    if (wanted == m_shown) return true;
    if (wanted) return add();
    remove();
    return true;
}

void FriendNotices::remove() {
    if (!m_shown) return;
    NOTIFYICONDATAW data = iconData();
    Shell_NotifyIconW(NIM_DELETE, &data);
    m_shown = false;
}

bool FriendNotices::announce(const std::string& title, const std::string& text) {
    if (GetForegroundWindow() != m_owner) {
        // The button flashes until the user brings the window forward; the window itself stays where it is.
        FLASHWINFO flash = {};
        flash.cbSize = sizeof flash;
        flash.hwnd = m_owner;
        flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
        FlashWindowEx(&flash);
    }
    if (!m_shown) return false;
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    CopyField(data.szInfoTitle, WideFromUtf8(title));
    CopyField(data.szInfo, WideFromUtf8(text));
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool FriendNotices::taskbarCreated(UINT message) {
    if (message != m_taskbarCreated || m_taskbarCreated == 0) return false;
    m_shown = false;
    if (m_wanted) add();
    return true;
}

bool FriendNotices::AsksForWindow(LPARAM lParam) noexcept {
    switch (LOWORD(lParam)) {
    case NIN_BALLOONUSERCLICK:
    case NIN_SELECT:
    case NIN_KEYSELECT:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return true;
    default: return false;
    }
}

} // namespace varkon::win
