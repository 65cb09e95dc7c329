// SPDX-License-Identifier: MIT
#include "win32/window_settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using varkon::win::FriendChoices;
using varkon::win::WindowSettings;

// A key of its own under HKEY_CURRENT_USER for each test, removed before and after.
class WindowSettingsTest : public testing::Test {
protected:
    // Windows reuses process ids, so a run that died before TearDown may have left values under
    // this same name. The result is ignored because a missing key is the usual case.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name and rely on SetUp and TearDown to start empty.
    const std::wstring m_key = L"Software\\Varkon status tests\\settings-" + std::to_wstring(GetCurrentProcessId());
};

// The ASSERTs guard the dereferences below. They leave only this helper, so the calling test goes
// on after a failure here.
void ExpectChoices(const FriendChoices& read, int minutes, bool only, bool notices) {
    ASSERT_TRUE(read.refreshMinutes.has_value());
    ASSERT_TRUE(read.onlyFriends.has_value());
    ASSERT_TRUE(read.notices.has_value());
    EXPECT_EQ(*read.refreshMinutes, minutes);
    EXPECT_EQ(*read.onlyFriends, only);
    EXPECT_EQ(*read.notices, notices);
}

TEST_F(WindowSettingsTest, ChoicesWrittenAreReadBackByAnotherRunAndOverwritten) {
    // Each step builds a new WindowSettings, so a value can come back only through the registry
    // and not from a member.
    ASSERT_TRUE(WindowSettings(m_key).write({5, true, false}));
    ExpectChoices(WindowSettings(m_key).read(), 5, true, false);

    // Every choice changes, and 0 and false must come back as stored values, not as absent ones.
    ASSERT_TRUE(WindowSettings(m_key).write({0, false, true}));
    ExpectChoices(WindowSettings(m_key).read(), 0, false, true);
}

TEST_F(WindowSettingsTest, StoredAsDwordValuesUnderTheKey) {
    ASSERT_TRUE(WindowSettings(m_key).write({10, true, false}));
    for (const auto& [name, expected] :
         {std::pair{WindowSettings::kRefreshMinutesValue, DWORD{10}},
          std::pair{WindowSettings::kOnlyFriendsValue, DWORD{1}}, std::pair{WindowSettings::kNoticesValue, DWORD{0}}}) {
        DWORD type = 0;
        // 99 is none of the expected values, so a value left unfilled fails the comparison.
        DWORD value = 99;
        DWORD size = sizeof value;
        // RRF_RT_ANY lets a value of any type through, which leaves the type to the check below.
        ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), name, RRF_RT_ANY, &type, &value, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(value, expected);
    }
}

TEST_F(WindowSettingsTest, AFirstRunFindsNothingStored) {
    const FriendChoices read = WindowSettings(m_key).read();
    EXPECT_FALSE(read.refreshMinutes.has_value());
    EXPECT_FALSE(read.onlyFriends.has_value());
    EXPECT_FALSE(read.notices.has_value());
}

TEST_F(WindowSettingsTest, WritingSomeChoicesKeepsTheOthers) {
    ASSERT_TRUE(WindowSettings(m_key).write({2, true, true}));
    // The two fields left unset must leave their stored values, 2 and true, alone.
    FriendChoices onlyOne;
    onlyOne.onlyFriends = false;
    ASSERT_TRUE(WindowSettings(m_key).write(onlyOne));
    ExpectChoices(WindowSettings(m_key).read(), 2, false, true);
}

TEST_F(WindowSettingsTest, AValueOfAnotherTypeIsLeftOut) {
    ASSERT_TRUE(WindowSettings(m_key).write({1, true, true}));
    // With its terminator the text takes (1 + 1) * 2 = 4 bytes, as many as a DWORD, so its size
    // does not give it away and only the type does.
    const std::wstring text = L"5";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), WindowSettings::kRefreshMinutesValue, REG_SZ,
                              text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const FriendChoices read = WindowSettings(m_key).read();
    EXPECT_FALSE(read.refreshMinutes.has_value());
    // One unusable value must not spoil the reading of the others.
    EXPECT_EQ(read.onlyFriends, std::optional<bool>(true));
}

TEST_F(WindowSettingsTest, WithoutAKeyNothingIsWrittenAnywhere) {
    WindowSettings none{std::wstring()};
    // The write reports success although it stores nothing.
    EXPECT_TRUE(none.write({5, true, true}));
    EXPECT_FALSE(none.read().refreshMinutes.has_value());
    DWORD value = 0;
    DWORD size = sizeof value;
    // A null subkey reads from HKEY_CURRENT_USER itself, which is where a value would land if an
    // empty key name reached the registry.
    EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, nullptr, WindowSettings::kRefreshMinutesValue, RRF_RT_ANY, nullptr,
                           &value, &size),
              ERROR_SUCCESS);
}

} // namespace
