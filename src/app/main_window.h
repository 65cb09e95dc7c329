// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/endpoint.h"
#include "players/player_table.h"
#include "report/error_reporter.h"

#include <QMainWindow>

#include <string>

class QAction;
class QKeyEvent;
class QLabel;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace varkon::fetch {
class StatusFetch;
}
namespace varkon::list {
class PlayerListModel;
class PlayerListView;
} // namespace varkon::list

namespace varkon::app {

class FilterEdit;

// The program's one window: the menu (refresh/stop, exit, the row count), the filter
// box on its panel, the player list, the status line and the fetch. The list's model
// holds the player table; the window keeps the sort column. Typing anywhere in the window starts a
// new filter, F5 anywhere refreshes or stops, and closing the window ends the run
// without running any more of the fetch's handlers.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window with its stored layout, centred on the screen, fetching from server; errors go to errors.
    MainWindow(fetch::Endpoint server, report::ErrorReporter& errors, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The refresh/stop command (menu, key F5): starts a fetch or stops the running one.
    void refreshOrStop();
    // The exit command (menu): asks "Уходишь?" and closes the window on Yes.
    void askToExit();

    // Rebuilds the list from the model's player table under the filter box's text, sorted by the sort column when sorted is true.
    void fillList(bool sorted);
    // The filter box's change: fillList(sorted) and the count.
    void applyFilter();
    // After a processed page: the list shows the new player table under the filter, unsorted; an empty status text and the count.
    void showTable(players::PlayerTable&& stats);
    // A header click: the sort column := column and the rows sorted by it.
    void sortByColumn(int column);

    // The player table of the last processed page.
    const players::PlayerTable& stats() const;
    // The column the list is sorted by, -1 for none.
    int sortColumn() const { return m_sortColumn; }
    // The fetch behind the refresh/stop command.
    fetch::StatusFetch& statusFetch() { return *m_fetch; }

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
    void processPage(const std::string& page);
    void showStatusText(const std::string& utf8);
    void showCount();
    void shutDown();

    int m_sortColumn = -1;
    fetch::StatusFetch* m_fetch = nullptr;
    list::PlayerListModel* m_model = nullptr;
    QMenuBar* m_mainMenu = nullptr;
    QAction* m_refreshOrStop = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_countItem = nullptr;
    QWidget* m_panel = nullptr;
    FilterEdit* m_edit = nullptr;
    list::PlayerListView* m_list = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    bool m_shutDown = false;
};

} // namespace varkon::app
