// SPDX-License-Identifier: MIT
#include "win32/friend_notices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

using varkon::win::FriendNotices;

// Checks FriendNotices against the real notification area and window manager: when its icon
// exists, when a balloon is accepted, when the owner's caption flashes and which icon messages ask
// for the window. The fixture makes a fresh hidden owner window, and IconThere then probes the
// system itself rather than trusting return values. Flashes are seen only through
// g_captionChanges, which CountingProcedure raises, so those tests bring the wanted window to the
// front, zero the counter, announce and pump again.
constexpr UINT kCallback = WM_APP + 7;

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Dispatches this thread's messages for up to two seconds, until done() holds; whether it does.
template <typename Done>
bool PumpUntil(Done done, int rounds = 100) {
    for (int round = 0; round < rounds && !done(); ++round) {
        // Returns early when a message arrives, so 100 rounds of 20 ms are the longest wait, not a
        // fixed one.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    // Asked once more because the last round's messages may just have made it true.
    return done();
}

// Half a second for what was set going (the system's tray, the window manager) to happen.
void Settle() {
    PumpUntil([] { return false; }, 25);
}

// The caption's flash reaches the window as WM_NCACTIVATE messages; counted while a test looks.
int g_captionChanges = 0;

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Activation sends this message as well as flashing, so the count means a flash only if it is
    // zeroed after the last change of foreground window.
    if (message == WM_NCACTIVATE) ++g_captionChanges;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* caption) {
    // Static, so the class is registered once per process; registering the same name again would
    // fail and leave no atom for the second window.
    static const ATOM windowClass = [] {
        WNDCLASSEXW spec = {};
        spec.cbSize = sizeof spec;
        spec.lpfnWndProc = CountingProcedure;
        spec.hInstance = GetModuleHandleW(nullptr);
        spec.lpszClassName = L"VarkonNoticeTestWindow";
        return RegisterClassExW(&spec);
    }();
    return CreateWindowExW(0, MAKEINTATOM(windowClass), caption, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Whether the system holds the window's icon: only an icon that is there can be changed.
bool IconThere(HWND owner) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    // The system knows an icon by its window and number together, so this must equal the number
    // FriendNotices gives its icon.
    data.uID = 1;
    data.uFlags = NIF_TIP;
    wcscpy_s(data.szTip, L"probe");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

class FriendNoticesTest : public testing::Test {
protected:
    void SetUp() override {
        m_owner = MakeWindow(L"notice owner");
        ASSERT_NE(m_owner, nullptr);
    }
    void TearDown() override {
        // The test's FriendNotices is a local of the test body, so it is gone before its owner
        // window is destroyed here.
        if (m_owner != nullptr) DestroyWindow(m_owner);
        Pump();
    }
    HWND m_owner = nullptr;
};

TEST_F(FriendNoticesTest, TheIconIsThereOnlyWhileWanted) {
    FriendNotices notices(m_owner, kCallback);
    EXPECT_FALSE(IconThere(m_owner));
    ASSERT_TRUE(notices.setWanted(true));
    EXPECT_TRUE(IconThere(m_owner));
    EXPECT_TRUE(notices.setWanted(false));
    EXPECT_FALSE(IconThere(m_owner));
}

TEST_F(FriendNoticesTest, ABalloonIsTakenFromTheIconAndNoneWithoutIt) {
    FriendNotices notices(m_owner, kCallback);
    // Without an icon there is nothing to carry the balloon, and announce reports that as false.
    EXPECT_FALSE(notices.announce("Друзья в игре", "В игре: Zu"));
    ASSERT_TRUE(notices.setWanted(true));
    EXPECT_TRUE(notices.announce("Друзья в игре", "В игре: Zu"));
    // Longer than the balloon's field: cut, not refused.
    std::string many = "В игре: ";
    // Ten entries of 7 characters and ninety of 8, after a prefix of 8, make 798 characters; the
    // balloon's text field holds 255 and a terminator.
    for (int i = 0; i < 100; ++i) many += "Ёжик" + std::to_string(i) + ", ";
    EXPECT_TRUE(notices.announce("Друзья в игре", many));
}

TEST_F(FriendNoticesTest, AnOwnerBehindAnotherWindowFlashesAndStaysBehind) {
    ShowWindow(m_owner, SW_SHOWNORMAL);
    const HWND front = MakeWindow(L"in front");
    ASSERT_NE(front, nullptr);
    {
        // The icon first: Wine's own tray window may take the front when the first icon comes.
        FriendNotices notices(m_owner, kCallback);
        ASSERT_TRUE(notices.setWanted(true));
        Settle();
        ShowWindow(front, SW_SHOWNORMAL);
        SetForegroundWindow(front);
        // The flash is expected only while the owner is not in front, so the test goes no further
        // until the system confirms the change.
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == front; }));
        g_captionChanges = 0;
        EXPECT_TRUE(notices.announce("Друзья в игре", "В игре: Zu"));
        Settle();
        EXPECT_GT(g_captionChanges, 0) << "the owner's caption did not flash";
        // The notice may draw attention but must not take the foreground from the window in use.
        EXPECT_EQ(GetForegroundWindow(), front);
    }
    DestroyWindow(front);
}

TEST_F(FriendNoticesTest, AnOwnerInFrontDoesNotFlash) {
    FriendNotices notices(m_owner, kCallback);
    ASSERT_TRUE(notices.setWanted(true));
    Settle();
    ShowWindow(m_owner, SW_SHOWNORMAL);
    SetForegroundWindow(m_owner);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == m_owner; }));
    // Coming to the front has itself changed the caption, so counting starts only now.
    g_captionChanges = 0;
    EXPECT_TRUE(notices.announce("Друзья в игре", "В игре: Zu"));
    Settle();
    EXPECT_EQ(g_captionChanges, 0);
    EXPECT_EQ(GetForegroundWindow(), m_owner);
}

TEST_F(FriendNoticesTest, TheIconComesBackWhenTheTaskbarIsMadeAnew) {
    FriendNotices notices(m_owner, kCallback);
    ASSERT_TRUE(notices.setWanted(true));
    // The taskbar restarted: its icons are gone.
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    data.uID = 1;
    // Deleted behind the object's back: FriendNotices still counts its icon as present, as it
    // would after a real restart.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(IconThere(m_owner));
    EXPECT_FALSE(notices.taskbarCreated(WM_APP + 100));
    // The same string gives the same message number throughout the session, so this is the number
    // the shell itself broadcasts.
    EXPECT_TRUE(notices.taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")));
    EXPECT_TRUE(IconThere(m_owner));
}

TEST_F(FriendNoticesTest, AnIconNoLongerWantedStaysAwayWhenTheTaskbarIsMadeAnew) {
    FriendNotices notices(m_owner, kCallback);
    ASSERT_TRUE(notices.setWanted(true));
    notices.setWanted(false);
    // True here says that the message was recognised, not that an icon was added.
    EXPECT_TRUE(notices.taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")));
    EXPECT_FALSE(IconThere(m_owner));
}

TEST_F(FriendNoticesTest, TheIconGoesWithTheNotices) {
    {
        FriendNotices notices(m_owner, kCallback);
        ASSERT_TRUE(notices.setWanted(true));
    }
    // Checked while the owner still exists, so it is the destructor that removed the icon, not the
    // end of the window.
    EXPECT_FALSE(IconThere(m_owner));
}

struct CallbackCase {
    const char* name;
    UINT event;
    bool asksForWindow;
};

class NoticeCallbackTest : public testing::TestWithParam<CallbackCase> {};

TEST_P(NoticeCallbackTest, OnlyChoosingTheIconOrTheBalloonAsksForTheWindow) {
    // Version 4 of the icon's messages: the event in the low word, the icon's number in the high one.
    const LPARAM lParam = MAKELPARAM(GetParam().event, 1);
    // NIN_SELECT is 0x0400, so its case passes 0x00010400; the answer must come from the low word
    // alone.
    EXPECT_EQ(FriendNotices::AsksForWindow(lParam), GetParam().asksForWindow);
}

INSTANTIATE_TEST_SUITE_P(Events, NoticeCallbackTest,
                         testing::Values(CallbackCase{"BalloonClicked", NIN_BALLOONUSERCLICK, true},
                                         CallbackCase{"IconSelected", NIN_SELECT, true},
                                         CallbackCase{"IconSelectedByKeyboard", NIN_KEYSELECT, true},
                                         CallbackCase{"LeftButtonUp", WM_LBUTTONUP, true},
                                         CallbackCase{"BalloonShown", NIN_BALLOONSHOW, false},
                                         CallbackCase{"BalloonTimedOut", NIN_BALLOONTIMEOUT, false},
                                         CallbackCase{"BalloonHidden", NIN_BALLOONHIDE, false},
                                         CallbackCase{"MouseMoved", WM_MOUSEMOVE, false},
                                         CallbackCase{"ContextMenu", WM_CONTEXTMENU, false},
                                         CallbackCase{"TipOpened", NIN_POPUPOPEN, false}),
                         [](const testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

} // namespace
