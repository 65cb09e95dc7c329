// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"
#include "core/fetch/fetch_machine.h"
#include "core/friends/friend_book.h"
#include "core/players/player_table.h"
#include "core/report/error_reporter.h"
#include "core/window/window_state.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QTimer;
class QLabel;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace varkon::fetch {
class ClientSocket;
}
namespace varkon::list {
class PlayerListModel;
class PlayerListView;
} // namespace varkon::list

namespace varkon::app {

class FilterEdit;
class FriendNotices;

// The program's one window under Qt: the menu (refresh/stop, exit, the row count), the filter
// box on its panel, the player list, the status line and the fetch. What the window knows and
// decides is its window state; this turns Qt's events into calls on it and draws what it says.
// Typing anywhere in the window starts a new filter, F5 anywhere refreshes or stops, and closing
// the window ends the run without running any more of the fetch's handlers.
class MainWindow : public QMainWindow, private window::WindowStateView {
    Q_OBJECT

public:
    // The window with its stored layout, centred on the screen, fetching from server; errors go to errors.
    MainWindow(fetch::Endpoint server, report::ErrorReporter& errors, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The refresh/stop command (menu, key F5): starts a fetch or stops the running one.
    void refreshOrStop();
    // The exit command (menu): asks "Уходишь?" and closes the window on Yes.
    void askToExit();
    // «Список друзей…»: the friends dialog, modal.
    void showFriendsDialog();

    // A header click: the sort column := column and the rows sorted by it.
    void sortByColumn(int column);

    // What the window shows and decides.
    window::WindowState& state() { return m_state; }
    // The player table of the last processed page.
    const players::PlayerTable& stats() const { return m_state.rows().table(); }
    // The column the list is sorted by, -1 for none.
    int sortColumn() const { return m_state.sortColumn(); }
    // The fetch behind the refresh/stop command.
    const fetch::FetchMachine& fetchMachine() const { return *m_machine; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();
    bool isOwnFocus(QObject* watched) const;
    void handleKeyRelease(const QKeyEvent& key);
    bool handleTypedKey(const QKeyEvent& key);
    void filterTextChanged();
    void statusChanged(const std::string& utf8) override;
    void countChanged(const std::string& utf8) override;
    void rowsChanged(window::RowChange change) override;
    void sortIndicatorChanged(int column) override;
    void friendsChanged() override;
    void friendsCameOnline(const std::string& notice) override;
    window::ShownPlace shownPlace() const override;
    void restorePlace(const window::ShownPlace& place) override;
    void buildFriendsMenu();
    void loadChoices();
    void saveChoices() const;
    void showRowMenu(int row, const QPoint& globalPos);
    void armRefreshTimer();
    void refreshOnTimer();
    void bringToFront();
    void shutDown();

    // The friends file the window state reads and changes; made before the state.
    friends::FriendBook m_friends;
    window::WindowState m_state;
    // The fetch's connection, a child of the window, deleted before the machine it reports to.
    fetch::ClientSocket* m_socket = nullptr;
    std::unique_ptr<fetch::FetchMachine> m_machine;
    list::PlayerListModel* m_model = nullptr;
    QMenuBar* m_mainMenu = nullptr;
    QAction* m_refreshOrStop = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_countItem = nullptr;
    QAction* m_friendsItem = nullptr;
    QMenu* m_friendsMenu = nullptr;
    QAction* m_onlyFriends = nullptr;
    QAction* m_friendList = nullptr;
    QActionGroup* m_refreshChoices = nullptr;
    QAction* m_friendNotices = nullptr;
    QTimer* m_refreshTimer = nullptr;
    FriendNotices* m_notices = nullptr;
    QWidget* m_panel = nullptr;
    FilterEdit* m_edit = nullptr;
    list::PlayerListView* m_list = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    bool m_shutDown = false;
};

} // namespace varkon::app
