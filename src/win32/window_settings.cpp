// SPDX-License-Identifier: MIT
#include "win32/window_settings.h"

#include <utility>

namespace varkon::win {

// Carries optional choices to and from DWORD values under one HKEY_CURRENT_USER key. An absent
// value matches an unset choice: reading skips the one, writing the other, and no key stays open
// between calls.
WindowSettings::WindowSettings(std::wstring key) : m_key(std::move(key)) {}

std::optional<DWORD> WindowSettings::readValue(const wchar_t* name) const {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

FriendChoices WindowSettings::read() const {
    FriendChoices choices;
    if (m_key.empty()) return choices;
    // The limit is the largest int, so the cast cannot turn negative: 0x80000000 is dropped and
    // refreshMinutes stays unset.
    if (const auto minutes = readValue(kRefreshMinutesValue); minutes && *minutes <= 0x7fffffff)
        choices.refreshMinutes = static_cast<int>(*minutes);
    if (const auto only = readValue(kOnlyFriendsValue)) choices.onlyFriends = *only != 0;
    if (const auto notices = readValue(kNoticesValue)) choices.notices = *notices != 0;
    return choices;
}

bool WindowSettings::write(const FriendChoices& choices) const {
    if (m_key.empty()) return true;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool stored = true;
    const auto put = [&](const wchar_t* name, DWORD value) {
        // The call stands before "&& stored", so later values are still written after a failure,
        // while one failure keeps stored false.
        stored = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                     ERROR_SUCCESS &&
                 stored;
    };
    // Tests presence, not the value: a choice of 0 is still written.
    if (choices.refreshMinutes) put(kRefreshMinutesValue, static_cast<DWORD>(*choices.refreshMinutes));
    if (choices.onlyFriends) put(kOnlyFriendsValue, *choices.onlyFriends ? 1 : 0);
    if (choices.notices) put(kNoticesValue, *choices.notices ? 1 : 0);
    RegCloseKey(key);
    return stored;
}

} // namespace varkon::win
