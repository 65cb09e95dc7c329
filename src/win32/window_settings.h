// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace varkon::win {

// The window's choices about friends as kept between runs; a choice never stored is left out.
struct FriendChoices {
    std::optional<int> refreshMinutes; // «Обновлять каждые…», 0 for off
    std::optional<bool> onlyFriends;   // «Только друзья»
    std::optional<bool> notices;       // «Сообщать о друзьях»
};

// The window's choices in the user's part of the registry, one DWORD value each under one key of
// HKEY_CURRENT_USER, as Windows programs keep their settings.
class WindowSettings {
public:
    // The program's own key, and its values' names.
    static constexpr const wchar_t* kKey = L"Software\\Varkon status";
    static constexpr const wchar_t* kRefreshMinutesValue = L"RefreshMinutes";
    static constexpr const wchar_t* kOnlyFriendsValue = L"OnlyFriends";
    static constexpr const wchar_t* kNoticesValue = L"FriendNotices";

    // Settings under HKEY_CURRENT_USER\key; with an empty key nothing is read or kept.
    explicit WindowSettings(std::wstring key = kKey);

    // The stored choices; a value that is missing or not a DWORD is left out.
    FriendChoices read() const;
    // Stores the choices given, leaving the others as they are, and makes the key when missing; true when every one was stored.
    bool write(const FriendChoices& choices) const;

private:
    std::optional<DWORD> readValue(const wchar_t* name) const;

    std::wstring m_key;
};

} // namespace varkon::win
