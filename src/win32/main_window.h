// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_machine.h"
#include "core/friends/friend_book.h"
#include "core/list/row_colours.h"
#include "core/report/error_reporter.h"
#include "core/window/window_state.h"
#include "win32/accessible_names.h"
#include "win32/friend_notices.h"
#include "win32/window_settings.h"
#include "win32/winsock_connection.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varkon::win {

// The program's one window on Win32: the menu (refresh/stop, exit, the row count as a
// disabled item), the filter box, the player list as a report list view in owner-data mode
// with shaded rows and a sort by header click, the status bar and the fetch over Windows
// Sockets. What the window knows and decides is its window state; this turns the system's
// messages into calls on it and draws what it says. Typing anywhere in the window starts a new
// filter, F5 anywhere refreshes or stops, and closing the window ends the run without any more
// of the fetch's actions. The friends: a row's context menu marks or unmarks one, their rows are drawn in bold,
// the menu «Друзья» holds the friends' choices (kept in the registry) and their dialog, a timer refreshes when the
// chosen interval is due, and friends coming online are told by the notification area's icon.
class MainWindow : private window::WindowStateView, private report::ErrorReporter, private fetch::ActionSink {
public:
    // Creates the window with its stored layout, centred on the primary monitor, fetching from server, with the friends book in the folder friendsFolder names when the friends start (UTF-8; in memory only when empty or not given) and the choices under HKEY_CURRENT_USER\settingsKey (not kept when empty); not yet shown.
    explicit MainWindow(fetch::Endpoint server, std::function<std::string()> friendsFolder = {},
                        std::wstring settingsKey = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The top-level window; null when it could not be made (see creationError()) and once it is destroyed.
    HWND handle() const { return m_window; }
    // Why the window could not be made: the system's error code, 0 when it was made.
    DWORD creationError() const { return m_creationError; }

    // Takes the window-wide keys out of a message before it is translated and dispatched: F5 released anywhere runs the refresh/stop command, Tab moves between the list and the filter box, and a character typed outside the filter box starts a new filter. True when the message is used up.
    bool preTranslate(MSG& message);

    // The refresh/stop command (menu, F5): starts a fetch or stops the running one.
    void refreshOrStop();
    // The exit command (menu): asks "Уходишь?" with Yes and No and closes the window on Yes.
    void askToExit();

    // A header click: the sort column := column and the rows sorted by it.
    void sortByColumn(int column);
    // The filter box and the list view.
    HWND filterBox() const { return m_edit; }
    HWND listView() const { return m_list; }
    // The number of rows the list shows.
    std::size_t rowCount() const { return m_state.count(); }
    // What the window shows and decides.
    window::WindowState& state() { return m_state; }
    // Takes the stored choices and the friends book and shows the notification icon when wanted, once: the part of the start the first paint need not wait for. The window starts them itself when a menu opens first.
    void startFriends();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleListNotice(NMHDR& notice);
    LRESULT customDraw(NMLVCUSTOMDRAW& draw);
    int findTyped(const NMLVFINDITEMW& find) const;
    void createControls();
    void applyFont();
    void layOut();
    void fitColumns();
    void restoreFocus();
    void takeColours();
    SIZE minimumSize() const;
    void shadeCell(NMLVCUSTOMDRAW& draw) const;
    bool handleTypedCharacter(const MSG& message);

    void appendFriendsMenu();
    bool friendsCommand(UINT command);
    void showRowMenu(LPARAM at);
    void showFriendsDialog();
    void saveChoices();
    void armRefreshTimer();
    void refreshTimerFired();
    void raise();

    void clearSelection();
    // The list's selected row, -1 when none.
    int selectedRow() const;
    void rowsAboutToChange(window::RowChange change) override;
    void rowsChanged(window::RowChange change) override;
    void statusChanged(const std::string& utf8) override;
    void countChanged(const std::string& utf8) override;
    // Where the menu bar and the count item are on the screen, and on how many lines the bar's items lie.
    struct MenuBarPlaces {
        bool shown = false;
        RECT bar = {};
        RECT count = {};
        int lines = 0;
    };
    // The menu bar as last laid out; not shown while the window is hidden or minimised.
    MenuBarPlaces menuBarPlaces() const;
    // Draws the menu bar's part in screenRect (screen coordinates) again at once, and nothing else.
    void redrawMenuBarPart(RECT screenRect);
    void sortIndicatorChanged(int column) override;
    void reportError(const std::string& utf8) override;
    void friendsChanged() override;
    void friendsCameOnline(const std::string& utf8) override;
    window::ShownPlace shownPlace() const override;
    void restorePlace(const window::ShownPlace& place) override;
    void carryOut(const fetch::FetchAction& action) override;
    int scaled(int pixels) const;

    HWND m_window = nullptr;
    HWND m_edit = nullptr;
    HWND m_list = nullptr;
    HWND m_statusBar = nullptr;
    HMENU m_menu = nullptr;
    HFONT m_font = nullptr;
    // The list's font in bold, for the friends' rows.
    HFONT m_boldFont = nullptr;
    HMENU m_friendsMenu = nullptr;
    HMENU m_refreshMenu = nullptr;
    UINT m_dpi = 96;
    HWND m_focus = nullptr;
    bool m_shutDown = false;
    bool m_friendsStarted = false;
    DWORD m_creationError = 0;

    std::function<std::string()> m_friendsFolder;
    friends::FriendBook m_friendBook;
    WindowSettings m_settings;
    window::WindowState m_state{*this, &m_friendBook};
    std::unique_ptr<FriendNotices> m_notices;
    WinsockConnection m_connection;
    fetch::FetchMachine m_machine;
    // The length of the count item's text.
    std::size_t m_countLength = 1;
    // The player selected before a reorder, to be selected again after it.
    std::optional<std::uint32_t> m_selectedPlayer;
    list::RowColours m_colours;
    AccessibleNames m_accessibleNames;
};

} // namespace varkon::win
