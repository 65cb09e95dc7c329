// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/endpoint.h"
#include "fetch/fetch_events.h"
#include "fetch/fetch_machine.h"
#include "list/row_colours.h"
#include "win/player_rows.h"
#include "win/winsock_connection.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace varkon::win {

// The program's one window on Win32: the menu (refresh/stop, exit, the row count as a
// disabled item), the filter box, the player list as a report list view in owner-data mode
// with shaded rows and a sort by header click, the status bar and the fetch over Windows
// Sockets. Typing anywhere in the window starts a new filter, F5 anywhere refreshes or stops,
// and closing the window ends the run without any more of the fetch's actions.
class MainWindow : public fetch::ActionSink {
public:
    // Creates the window with its stored layout, centred on the primary monitor, fetching from server; not yet shown.
    explicit MainWindow(fetch::Endpoint server);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The top-level window.
    HWND handle() const { return m_window; }

    // Takes the window-wide keys out of a message before it is translated and dispatched: F5 released anywhere runs the refresh/stop command, Tab moves between the list and the filter box, and a character typed outside the filter box starts a new filter. True when the message is used up.
    bool preTranslate(MSG& message);

    // The refresh/stop command (menu, F5): starts a fetch or stops the running one.
    void refreshOrStop();
    // The exit command (menu): asks "Уходишь?" with Yes and No and closes the window on Yes.
    void askToExit();

    // Carries out the fetch's actions: the connection's go to the socket, the rest are shown here.
    void carryOut(const fetch::FetchAction& action) override;

    // After a processed page: the list shows the new player table under the filter, unsorted; an empty status text and the count.
    void showTable(players::PlayerTable&& stats);
    // A header click: the sort column := column and the rows sorted by it.
    void sortByColumn(int column);
    // The filter box and the list view.
    HWND filterBox() const { return m_edit; }
    HWND listView() const { return m_list; }
    // The number of rows the list shows.
    std::size_t rowCount() const { return m_rows.size(); }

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
    bool handleTypedCharacter(const MSG& message);

    void applyFilter();
    void fillList(bool sorted);
    void clearSelection();
    void showRows();
    void processPage(const std::string& page);
    void showStatusText(const std::string& utf8);
    void showCount();
    void reportError(const std::string& utf8);
    list::NameFilter currentFilter() const;
    int scaled(int pixels) const;

    HWND m_window = nullptr;
    HWND m_edit = nullptr;
    HWND m_list = nullptr;
    HWND m_statusBar = nullptr;
    HMENU m_menu = nullptr;
    HFONT m_font = nullptr;
    UINT m_dpi = 96;
    HWND m_focus = nullptr;
    wchar_t m_highSurrogate = 0;
    bool m_shutDown = false;

    WinsockConnection m_connection;
    fetch::FetchMachine m_machine;
    PlayerRows m_rows;
    int m_sortColumn = -1;
    list::RowColours m_colours;
};

} // namespace varkon::win
