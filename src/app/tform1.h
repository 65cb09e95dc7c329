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

// The program's one window: the menu (N1 refresh/stop, N2 exit, N01 the row count),
// the filter box Edit1 on Panel1, the player list ListView1, the status line
// StatusBar1 and the fetch StatusFetch. The list's model holds the player table
// (Stats); the window keeps the sort column (SortColumn). Typing anywhere in the window starts a
// new filter, F5 anywhere refreshes or stops, and closing the window ends the run
// without running any more of the fetch's handlers.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The window with its stored layout, centred on the screen, fetching from server; errors go to errors.
    TForm1(fetch::Endpoint server, report::ErrorReporter& errors, QWidget* parent = nullptr);
    ~TForm1() override;

    // The refresh/stop command (menu N1, key F5): starts a fetch or stops the running one.
    void N1Click();
    // The exit command (menu N2): asks "Уходишь?" and closes the window on Yes.
    void N2Click();

    // Rebuilds the list from the model's Stats under the filter box's text, sorted by SortColumn when sorted is true.
    void FillList(bool sorted);
    // Edit1's change: FillList(sorted) and the count.
    void ApplyFilter();
    // After a processed page: the list shows the new Stats under the filter, unsorted; an empty status text and the count.
    void ShowTable(players::Stats&& stats);
    // A header click: SortColumn := column and the rows sorted by it.
    void ListView1ColumnClick(int column);

    // The player table of the last processed page.
    const players::Stats& stats() const;
    // The column the list is sorted by, -1 for none.
    int sortColumn() const { return m_sortColumn; }
    // The fetch behind N1.
    fetch::StatusFetch& statusFetch() { return *m_fetch; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();
    bool isOwnFocus(QObject* watched) const;
    void FormKeyUp(const QKeyEvent& key);
    bool FormKeyPress(const QKeyEvent& key);
    void Edit1Change();
    void ProcessPage(const std::string& page);
    void showStatusText(const std::string& cp1251);
    void showCount();
    void shutDown();

    int m_sortColumn = -1;
    fetch::StatusFetch* m_fetch = nullptr;
    list::PlayerListModel* m_model = nullptr;
    QMenuBar* m_mainMenu = nullptr;
    QAction* m_n1 = nullptr;
    QAction* m_n2 = nullptr;
    QAction* m_n01 = nullptr;
    QWidget* m_panel = nullptr;
    FilterEdit* m_edit = nullptr;
    list::PlayerListView* m_list = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    bool m_shutDown = false;
};

} // namespace varkon::app
