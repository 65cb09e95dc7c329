// SPDX-License-Identifier: MIT
// The Win32 window's part of the friends over real sockets on 127.0.0.1, under Wine with a display: the friends
// start after the window is made, once; its timer starts a timed refresh when the window state says one is due and
// not while a box is open, and a refresh brings the list view's selected and top rows back to the same players.
#include "loopback_listener.h"
#include "win32/main_window.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A status page of count players named P<first>..P<first + count - 1>, in that order.
std::string PageOf(int first, int count) {
    std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><table>";
    for (int player = first; player < first + count; ++player)
        page += "<tr class=r><td>P" + std::to_string(player) + "</td><td>1</td><td>2</td><td>3</td><td></td></tr>";
    return page + "</table></body></html>\r\n";
}

// Answers every connection with the page answer(n) for the n-th one (from 0), on a thread of its own.
class PageServer {
public:
    explicit PageServer(std::function<std::string(int)> answer) : m_answer(std::move(answer)) {
        m_thread = std::thread([this] { serve(); });
    }
    ~PageServer() {
        m_listener.close();
        m_thread.join();
    }
    std::uint16_t port() const { return m_listener.port(); }
    int connections() const { return m_connections; }

private:
    void serve() {
        for (;;) {
            const SOCKET peer = accept(m_listener.socket(), nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            ReadRequest(peer);
            const std::string page = m_answer(m_connections);
            send(peer, page.data(), static_cast<int>(page.size()), 0);
            closesocket(peer);
            ++m_connections;
        }
    }

    std::function<std::string(int)> m_answer;
    LoopbackListener m_listener;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Dispatches the messages of this thread through the window, as the program's loop does, for up to limit or until done().
bool PumpUntil(varkon::win::MainWindow& window, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (window.preTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void Wait(varkon::win::MainWindow& window, std::chrono::milliseconds time) {
    PumpUntil(
        window, [] { return false; }, time);
}

// The friends' folder is looked up and their file read after the window is made, not before its first paint: when
// the program asks, or when a menu opens first (each choice of the friends is made in one); and only once.
TEST(WindowFriendsStart, StartsOnceWhenAskedOrWhenAMenuOpensFirst) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("varkon-friends-start-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "friends.txt") << "P1\n";
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "a menu opened first" : "asked by the program");
        int lookups = 0;
        varkon::win::MainWindow window({"127.0.0.1", 9}, [&] {
            ++lookups;
            const std::u8string utf8 = folder.u8string();
            return std::string(utf8.begin(), utf8.end());
        });
        ASSERT_NE(window.handle(), nullptr);
        // No notification icon: what is tested is the start, not the shell.
        window.state().setNotices(false);
        const auto start = [&] {
            if (byMenu)
                SendMessageW(window.handle(), WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window.handle())), 0);
            else
                window.startFriends();
        };
        EXPECT_EQ(lookups, 0);
        EXPECT_FALSE(window.state().hasFriends());
        start();
        EXPECT_TRUE(window.state().hasFriends());
        start();
        window.startFriends();
        EXPECT_EQ(lookups, 1);
    }
    std::filesystem::remove_all(folder);
}

TEST(WindowTimedRefresh, StartsWhenDueNotWhileABoxIsOpenAndNotAgainAtOnce) {
    PageServer server([](int) { return PageOf(0, 3); });
    varkon::win::MainWindow window({"127.0.0.1", server.port()});
    ASSERT_NE(window.handle(), nullptr);
    ShowWindow(window.handle(), SW_SHOW);
    auto now = std::chrono::steady_clock::now();
    window.state().setClocks([&now] { return now; }, {});

    // A minute and more since the window was made, but a box is open.
    now += 61s;
    window.state().modalOpened();
    window.state().setRefreshMinutes(1);
    Wait(window, 1500ms);
    EXPECT_EQ(server.connections(), 0) << "a timed refresh started while a box was open";

    window.state().modalClosed();
    ASSERT_TRUE(PumpUntil(window, [&] { return window.rowCount() == 3; })) << "no timed refresh after the box closed";
    EXPECT_EQ(server.connections(), 1);
    // The interval counts again from that fetch's end.
    Wait(window, 1500ms);
    EXPECT_EQ(server.connections(), 1);

    // With the interval off, nothing more comes however long it has been.
    now += 10min;
    window.state().setRefreshMinutes(0);
    Wait(window, 1200ms);
    EXPECT_EQ(server.connections(), 1);
}

TEST(WindowRefreshPlace, TheSelectedAndTopPlayersStayWhereTheyWere) {
    // The second page has two more players before the same hundred.
    PageServer server([](int connection) { return connection == 0 ? PageOf(0, 100) : PageOf(-2, 102); });
    varkon::win::MainWindow window({"127.0.0.1", server.port()});
    ASSERT_NE(window.handle(), nullptr);
    ShowWindow(window.handle(), SW_SHOW);
    window.refreshOrStop();
    ASSERT_TRUE(PumpUntil(window, [&] { return window.rowCount() == 100; }));

    const HWND list = window.listView();
    ListView_SetItemState(list, 50, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RECT row = {};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS));
    // Selecting a row may have scrolled the list to it.
    ListView_Scroll(list, 0, (40 - ListView_GetTopIndex(list)) * (row.bottom - row.top));
    Wait(window, 100ms);
    ASSERT_EQ(ListView_GetTopIndex(list), 40);

    window.refreshOrStop();
    ASSERT_TRUE(PumpUntil(window, [&] { return window.rowCount() == 102; }));
    Wait(window, 100ms);
    // P50 is now row 52, P40 row 42.
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 52);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 52);
    EXPECT_EQ(ListView_GetTopIndex(list), 42);
}

} // namespace
