// SPDX-License-Identifier: MIT
#include "qt/window/main_window.h"

#include "core/list/columns.h"
#include "core/platform/user_files.h"
#include "core/window/window_layout.h"
#include "core/window/window_placement.h"
#include "qt/fetch/client_socket.h"
#include "qt/list/player_list_model.h"
#include "qt/list/player_list_view.h"
#include "qt/window/count_item_accessible.h"
#include "qt/window/filter_edit.h"
#include "qt/window/friend_notices.h"
#include "qt/window/friends_dialog.h"
#include "qt/window/key_labelled_action.h"
#include "qt/window/main_menu_bar.h"
#include "qt/window/menu_bar_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>
#include <utility>

namespace varkon::app {
namespace {

using window::kPanelHeight;

// The stored layout sizes the whole window, frame included, with a 4-pixel frame and a
// 19-pixel caption; Qt sizes what is inside the frame.
constexpr int kFrameWidth = 4;
constexpr int kCaptionHeight = 19;
// Given to setPixelSize(), so the font's size does not follow the screen's points-to-pixels ratio.
constexpr int kFontPixels = 11;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The choices kept between runs, beside the friends file.
QSettings Choices() {
    return QSettings(QStringLiteral("varkon-status"), QStringLiteral("varkon-status"));
}
const QString kRefreshMinutesKey = QStringLiteral("friends/refreshMinutes");
const QString kOnlyFriendsKey = QStringLiteral("friends/onlyFriends");
const QString kNoticesKey = QStringLiteral("friends/notices");

} // namespace

// The socket and the machine need each other, so the socket is made first and gets the machine as
// its event sink afterwards. The widgets must exist before connectHandlers(), which also registers
// the window as a view of the state; the choices and the friends are loaded after that.
MainWindow::MainWindow(fetch::Endpoint server, report::ErrorReporter& errors, QWidget* parent)
    : QMainWindow(parent), m_friends(platform::UserFilesFolder()), m_state(errors, &m_friends) {
    setObjectName(QStringLiteral("mainWindow"));
    m_socket = new fetch::ClientSocket(this);
    m_machine = std::make_unique<fetch::FetchMachine>(std::move(server), *m_socket, m_state);
    m_socket->setEventSink(m_machine.get());
    buildLayout();
    connectHandlers();
    loadChoices();
    m_state.loadFriends();
    // Qt runs the filter installed last first, so this one sees a key before the menu bar's own
    // filter, installed in buildLayout(). Keys that carry no text, such as Alt and F10, are let
    // through to the bar by handleTypedKey().
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Does nothing when closeEvent() has already run it. It covers a window destroyed without
    // being closed, and it must come before the deletes because the machine is told to give up
    // while its socket still exists.
    shutDown();
    // The socket goes before the machine it reports to, and the list and its model before the window state they
    // show: the window's children would otherwise outlive its members.
    delete m_socket;
    delete m_list;
    delete m_model;
}

void MainWindow::buildLayout() {
    setWindowTitle(Text(window::kCaption));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    setFont(font);

    QAccessible::installFactory(MenuBarAccessible::factory);
    m_mainMenu = new MainMenuBar(this);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    m_refreshOrStop = new KeyLabelledAction(Text(window::kRefreshStopText), QKeySequence(Qt::Key_F5), this);
    m_refreshOrStop->setObjectName(QStringLiteral("refreshOrStopAction"));
    m_exit = new QAction(Text(window::kExitText), this);
    m_exit->setObjectName(QStringLiteral("exitAction"));
    QAccessible::installFactory(CountItemAccessible::factory);
    m_countItem = new QAction(QStringLiteral("0"), this);
    m_countItem->setObjectName(QStringLiteral("countItem"));
    // The count is a label, not a command: a disabled item cannot be run, and the bar's keyboard
    // highlight skips it.
    m_countItem->setEnabled(false);
    m_mainMenu->addAction(m_refreshOrStop);
    m_mainMenu->addAction(m_exit);
    m_mainMenu->addAction(m_countItem);
    // Called before setMenuBar() but after the other items are added, because the order of
    // addAction() calls is the order on the bar.
    buildFriendsMenu();
    setMenuBar(m_mainMenu);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_panel = new QWidget(client);
    m_panel->setObjectName(QStringLiteral("filterPanel"));
    m_panel->setFixedHeight(kPanelHeight);
    auto* row = new QHBoxLayout(m_panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new FilterEdit(m_panel);
    m_edit->setObjectName(QStringLiteral("filterEdit"));
    m_edit->setFixedHeight(kPanelHeight);
    row->addWidget(m_edit);
    column->addWidget(m_panel);

    m_model = new list::PlayerListModel(m_state, this);
    m_model->setObjectName(QStringLiteral("playerListModel"));
    m_list = new list::PlayerListView(client);
    m_list->setObjectName(QStringLiteral("playerList"));
    m_list->setModel(m_model);
    column->addWidget(m_list, 1);
    setCentralWidget(client);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusText = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusText, 1);
    setStatusBar(m_statusBar);

    // What a screen reader says about the controls.
    m_edit->setAccessibleName(Text(window::kFilterBoxName));
    m_edit->setAccessibleDescription(Text(window::kFilterBoxDescription));
    m_list->setAccessibleName(Text(window::kListName));
    m_list->setAccessibleDescription(Text(window::kListDescription));
    m_statusBar->setAccessibleName(Text(window::kStatusBarName));
    m_statusBar->setAccessibleDescription(Text(window::kStatusBarDescription));

    setTabOrder(m_list, m_edit);
    // The list starts with the keyboard. Typing still reaches the filter box, because
    // handleTypedKey() moves the focus there when the state says that a character starts a filter.
    m_list->setFocus(Qt::OtherFocusReason);

    m_edit->setWidgetBelow(m_list);
    m_list->setController(m_edit);

    // The stored size where the screen has room for it, else as much as it has.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const window::ScreenRect frame = window::PlacedWindow({area.x(), area.y(), area.width(), area.height()},
                                                          window::kWindowWidth, window::kWindowHeight);
    // Takes the frame off both sides and the caption off the height: a frame of 400 by 300 leaves
    // 400 - 8 = 392 by 300 - 8 - 19 = 273 for the inside. move() below takes the frame's corner as
    // it is, since Qt counts a window's position with its frame.
    resize(frame.width - 2 * kFrameWidth, frame.height - 2 * kFrameWidth - kCaptionHeight);
    if (screen != nullptr) move(frame.left, frame.top);
}

void MainWindow::buildFriendsMenu() {
    m_friendsMenu = new QMenu(Text(window::kFriendsMenuText), this);
    m_friendsMenu->setObjectName(QStringLiteral("friendsMenu"));
    m_onlyFriends = m_friendsMenu->addAction(Text(window::kOnlyFriendsText));
    m_onlyFriends->setObjectName(QStringLiteral("onlyFriendsAction"));
    m_onlyFriends->setCheckable(true);
    m_friendList = m_friendsMenu->addAction(Text(window::kFriendListText));
    m_friendList->setObjectName(QStringLiteral("friendListAction"));
    QMenu* every = m_friendsMenu->addMenu(Text(window::kRefreshEveryText));
    every->setObjectName(QStringLiteral("refreshEveryMenu"));
    m_refreshChoices = new QActionGroup(this);
    m_refreshChoices->setExclusive(true);
    for (const int minutes : window::WindowState::kRefreshMinutes) {
        QAction* choice = every->addAction(QString::fromStdString(window::RefreshChoiceText(minutes)));
        choice->setObjectName(QStringLiteral("refreshEvery%1").arg(minutes));
        choice->setCheckable(true);
        // The minutes travel with the item: the group's handler reads them back to set the state,
        // and friendsChanged() compares them to find the item to check.
        choice->setData(minutes);
        m_refreshChoices->addAction(choice);
    }
    m_friendNotices = m_friendsMenu->addAction(Text(window::kFriendNoticesText));
    m_friendNotices->setObjectName(QStringLiteral("friendNoticesAction"));
    m_friendNotices->setCheckable(true);
    // A plain item that opens the menu when run, so that the bar's keyboard moves over it as over the others and
    // opens it only on Enter.
    m_friendsItem = new QAction(Text(window::kFriendsMenuText), this);
    m_friendsItem->setObjectName(QStringLiteral("friendsMenuItem"));
    m_mainMenu->addAction(m_friendsItem);

    m_refreshTimer = new QTimer(this);
    // It fires once for each start. refreshOnTimer() starts it again with a newly asked wait, so a
    // change of the interval or a late refresh is taken into account.
    m_refreshTimer->setSingleShot(true);
    m_notices = new FriendNotices(this);
    // The window is not yet a view of the state, so the first check marks are set by a direct
    // call. It needs the choices and the timer made above.
    friendsChanged();
}

// With nothing stored, the interval is 0, all players are shown and notices are on. A stored
// interval that is not a number also reads as 0. Loading does not write the choices back, because
// saveChoices() is called from the menu handlers and not from friendsChanged().
void MainWindow::loadChoices() {
    const QSettings choices = Choices();
    m_state.setRefreshMinutes(choices.value(kRefreshMinutesKey, 0).toInt());
    m_state.setOnlyFriends(choices.value(kOnlyFriendsKey, false).toBool());
    m_state.setNotices(choices.value(kNoticesKey, true).toBool());
}

void MainWindow::saveChoices() const {
    // The values are written out at the latest when this object is destroyed at the end of the
    // method.
    QSettings choices = Choices();
    choices.setValue(kRefreshMinutesKey, m_state.refreshMinutes());
    choices.setValue(kOnlyFriendsKey, m_state.onlyFriends());
    choices.setValue(kNoticesKey, m_state.noticesOn());
}

void MainWindow::connectHandlers() {
    connect(m_refreshOrStop, &QAction::triggered, this, &MainWindow::refreshOrStop);
    connect(m_exit, &QAction::triggered, this, &MainWindow::askToExit);
    // The list is the filter box's receiver: assistive technology reads the connection as the box controlling the list.
    connect(m_edit, &QLineEdit::textChanged, m_list, [this] { filterTextChanged(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &MainWindow::sortByColumn);
    connect(m_list, &list::PlayerListView::rowMenuRequested, this, &MainWindow::showRowMenu);
    // triggered comes from the user's choice and not from setChecked(), so friendsChanged() can
    // set the check marks without running these handlers again. A connection to toggled would
    // change and save the state from there too.
    connect(m_onlyFriends, &QAction::triggered, this, [this](bool only) {
        m_state.setOnlyFriends(only);
        saveChoices();
    });
    connect(m_friendNotices, &QAction::triggered, this, [this](bool on) {
        m_state.setNotices(on);
        saveChoices();
    });
    connect(m_refreshChoices, &QActionGroup::triggered, this, [this](QAction* choice) {
        m_state.setRefreshMinutes(choice->data().toInt());
        saveChoices();
    });
    connect(m_friendList, &QAction::triggered, this, &MainWindow::showFriendsDialog);
    connect(m_friendsItem, &QAction::triggered, this, [this] {
        // Opened with its first item highlighted, as the keyboard expects a menu bar's menu.
        m_friendsMenu->popup(m_mainMenu->mapToGlobal(m_mainMenu->actionGeometry(m_friendsItem).bottomLeft()),
                             m_onlyFriends);
        m_friendsMenu->setActiveAction(m_onlyFriends);
    });
    connect(m_refreshTimer, &QTimer::timeout, this, &MainWindow::refreshOnTimer);
    connect(m_notices, &FriendNotices::activated, this, &MainWindow::bringToFront);
    // Last, so that the state's first call to this view finds the connections in place.
    m_state.addView(this);
}

void MainWindow::showRowMenu(int row, const QPoint& globalPos) {
    // A row outside the list, such as -1 for a click below the last row, still gets a menu, but
    // one that offers sorting alone.
    const bool onRow = row >= 0 && static_cast<std::size_t>(row) < m_state.count();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    QAction* mark = nullptr;
    bool isFriend = false;
    std::uint32_t player = 0;
    if (onRow) {
        // Remembered from the moment the caption is chosen, so that the item does what it says:
        // with "add" shown, the row is marked as a friend even if its mark changed while the menu
        // was open.
        isFriend = m_state.isFriendRow(static_cast<std::size_t>(row));
        mark = menu.addAction(Text(isFriend ? window::kRemoveFriendText : window::kAddFriendText));
        mark->setObjectName(QStringLiteral("markFriendAction"));
        // The menu runs its own event loop, in which the rows can be replaced, so the player is
        // kept rather than the row.
        player = m_state.rows().player(static_cast<std::size_t>(row));
    }
    // Sorting without the mouse: the same as a click on the column's header.
    QMenu* sortBy = menu.addMenu(Text(window::kSortByText));
    sortBy->setObjectName(QStringLiteral("sortByMenu"));
    for (const list::ColumnSpec& column : list::kColumns) {
        const int id = static_cast<int>(column.id);
        QAction* item =
            sortBy->addAction(QString::fromUtf8(column.caption.data(), static_cast<qsizetype>(column.caption.size())));
        // The column id serves twice: it is compared with the state's sort indicator for the check
        // mark, and it is handed to sortByColumn() when the item is chosen.
        item->setData(id);
        item->setCheckable(true);
        item->setChecked(m_state.sortIndicator() == id);
    }
    QAction* chosen = menu.exec(globalPos);
    // A dismissed menu gives null. This must be tested before the comparison with mark, which is
    // also null when the menu was opened off the rows; the two nulls would be equal, and player 0
    // would be looked up.
    if (chosen == nullptr) return;
    if (chosen == mark) {
        // The row is found again by its player: the list may have changed while the menu was open.
        if (const auto now = m_state.rows().rowOf(player)) m_state.setFriendRow(*now, !isFriend);
        return;
    }
    // Actions added by their text are children of the menu they were added to, which tells the
    // sort items from the others.
    if (chosen->parent() == sortBy) sortByColumn(chosen->data().toInt());
}

void MainWindow::showFriendsDialog() {
    FriendsDialog dialog(m_state, this);
    // The state is told before and after exec(), whose own event loop keeps fetches and the
    // refresh timer running meanwhile. The two calls belong together, here as in askToExit(), so a
    // return added between them would leave the state believing that a dialog is open.
    m_state.modalOpened();
    dialog.exec();
    m_state.modalClosed();
}

void MainWindow::friendsChanged() {
    // Brings the menu in line with the state, whichever side the change came from.
    m_onlyFriends->setChecked(m_state.onlyFriends());
    m_friendNotices->setChecked(m_state.noticesOn());
    for (QAction* choice : m_refreshChoices->actions())
        choice->setChecked(choice->data().toInt() == m_state.refreshMinutes());
    // The interval may be what changed, so the wait is worked out again; starting a running timer
    // replaces its old wait.
    armRefreshTimer();
}

void MainWindow::friendsCameOnline(const std::string& notice) {
    // The notice is shown whether or not the window is active; the taskbar alert below is added
    // when it is not.
    m_notices->show(Text(window::kNoticeTitle), QString::fromStdString(notice));
    if (!isActiveWindow()) QApplication::alert(this);
}

void MainWindow::bringToFront() {
    // raise() and activateWindow() do not restore a minimized window, so that comes first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::armRefreshTimer() {
    // No value means that no timed refresh is to come, and a timer left from an earlier choice
    // must not fire.
    const auto wait = m_state.untilRefresh();
    if (!wait) {
        m_refreshTimer->stop();
        return;
    }
    // The wait is cut to one hour, 3,600,000 ms, while it is still a long long, so the cast to int
    // cannot overflow. A longer wait is served in pieces: for 5,400,000 the timer fires after
    // 3,600,000, refreshOnTimer() asks whether a refresh is due, and the timer is started again
    // for what is left.
    m_refreshTimer->start(static_cast<int>(std::min<long long>(wait->count(), 60 * 60 * 1000)));
}

void MainWindow::refreshOnTimer() {
    if (m_shutDown) return;
    // Asked again because the timer also fires at the end of a shortened wait, and a refresh may
    // have happened since it was started.
    if (m_state.refreshDue()) m_machine->handle(fetch::event::TimedRefresh{window::WindowState::kTimedFetchTimeout});
    armRefreshTimer();
}

window::ShownPlace MainWindow::shownPlace() const {
    window::ShownPlace place;
    // A table can have a current cell that is not selected, so both are asked for; otherwise
    // restorePlace() would select a row that the user had not selected.
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid() && m_list->selectionModel()->isSelected(current))
        place.selected = static_cast<std::size_t>(current.row());
    // The row at the top edge of the visible part, which may be partly scrolled out. It is -1 when
    // no row is there, and the place then has no top.
    const int top = m_list->rowAt(0);
    if (top >= 0) place.top = static_cast<std::size_t>(top);
    return place;
}

void MainWindow::restorePlace(const window::ShownPlace& place) {
    // Either half may be missing and is then left alone. The scroll goes first and the selection
    // follows.
    if (place.top) m_list->scrollTo(m_model->index(static_cast<int>(*place.top), 0), QAbstractItemView::PositionAtTop);
    if (place.selected) {
        const QModelIndex selected = m_model->index(static_cast<int>(*place.selected), 0);
        // Makes the row current and selected in one step, the pair that shownPlace() looks for,
        // and clears any other selection.
        m_list->selectionModel()->setCurrentIndex(selected,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void MainWindow::refreshOrStop() {
    m_machine->handle(fetch::event::RefreshOrStop{});
}

void MainWindow::askToExit() {
    QMessageBox question(QMessageBox::Question, Text(window::kExitQuestionTitle), Text(window::kExitQuestion),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("ExitQuestion"));
    // Enter alone confirms the exit. No, or closing the question, leaves the window as it was.
    question.setDefaultButton(QMessageBox::Yes);
    question.setWindowModality(Qt::ApplicationModal);
    m_state.modalOpened();
    const int answer = question.exec();
    m_state.modalClosed();
    // Leaves through close(), so that closeEvent() does the shutting down for this path and for
    // the window's own close button alike.
    if (answer == QMessageBox::Yes) close();
}

void MainWindow::sortByColumn(int column) {
    // The header's clicks and the row menu both come here. The arrow in the header is set by
    // sortIndicatorChanged(), not here.
    m_state.sortBy(column);
}

void MainWindow::filterTextChanged() {
    // Reached through textChanged, so it runs both for typing in the box and for the text that
    // handleTypedKey() puts there.
    m_state.setFilterText(m_edit->text().toStdString());
}

void MainWindow::statusChanged(const std::string& utf8) {
    if (!m_shutDown) m_statusText->setText(QString::fromStdString(utf8));
}

void MainWindow::countChanged(const std::string& utf8) {
    m_countItem->setText(QString::fromStdString(utf8));
    // repaint() draws the bar at once, while update() would wait for the event loop.
    m_mainMenu->repaint();
    // A screen reader hears the new count as the item's new name.
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(m_countItem, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void MainWindow::rowsChanged(window::RowChange) {
    // Qt's table change, and a "children changed" that the AT-SPI bridge passes on to screen readers.
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent changed(m_list, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent children(m_list, QAccessible::ObjectCreated);
    children.setChild(0);
    QAccessible::updateAccessibility(&children);
}

void MainWindow::sortIndicatorChanged(int column) {
    m_list->showSortIndicator(column);
}

// The application-wide filter sees a key event at every object it passes through: the platform
// window, the focus widget and then its parents. Accepting one receiver makes each key count once,
// and keys for dialogs and menus are left out.
bool MainWindow::isOwnFocus(QObject* watched) const {
    // The window's own focus child, which keeps the keys even while the window system
    // has not (yet) made the window active, as with no window manager.
    QWidget* focus = focusWidget();
    // With no focus child the window itself receives the keys.
    if (focus == nullptr) return watched == this;
    if (watched != focus) return false;
    // The in-place caption editor belongs to the list, not to the window.
    return focus == m_list || !m_list->isAncestorOf(focus);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_shutDown) return false;
    if (event->type() == QEvent::KeyRelease && isOwnFocus(watched)) {
        handleKeyRelease(static_cast<const QKeyEvent&>(*event));
        // The release is acted on but not eaten, so the menu bar's filter still gets it and can
        // see Alt released alone.
        return false;
    }
    if (event->type() == QEvent::KeyPress && isOwnFocus(watched))
        return handleTypedKey(static_cast<const QKeyEvent&>(*event));
    return false;
}

void MainWindow::handleKeyRelease(const QKeyEvent& key) {
    // The refresh runs here, since KeyLabelledAction swallows the shortcut. Holding the key down
    // can send repeated releases; skipping them makes one long press one command.
    if (key.key() == Qt::Key_F5 && !key.isAutoRepeat()) refreshOrStop();
}

bool MainWindow::handleTypedKey(const QKeyEvent& key) {
    // Tab carries a tab character as its text, so it is named here to stay a key that moves the
    // focus. Arrows and function keys carry no text and stop here as well.
    if (key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return false;
    const window::FocusPlace where = focusWidget() == m_edit       ? window::FocusPlace::FilterBox
                                     : focusWidget() == m_mainMenu ? window::FocusPlace::MenuBar
                                                                   : window::FocusPlace::Elsewhere;
    // The state takes one UTF-16 unit at a time. U+1F600 comes as D83D and DE00: when the first
    // half is swallowed without starting a filter, the second is passed on below, and its answer
    // replaces the first.
    window::TypedKey typed = m_state.typed(where, key.text().front().unicode());
    // A character beyond the Basic Multilingual Plane comes whole in one event.
    if (!typed.startsFilter && typed.swallowed && key.text().size() > 1)
        typed = m_state.typed(where, key.text().at(1).unicode());
    if (!typed.startsFilter) return typed.swallowed;
    m_edit->setFocus(Qt::OtherFocusReason);
    const QString text = QString::fromStdString(typed.filterText);
    if (m_edit->text() != text) m_edit->setText(text);
    // A selection left in the box would be replaced by the next key. With it dropped and the
    // cursor at the end, further typing adds to the text.
    m_edit->deselect();
    m_edit->setCursorPosition(static_cast<int>(text.size()));
    return typed.swallowed;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The base class decides first, so a refused close leaves the window working.
    if (event->isAccepted()) shutDown();
}

// The flag goes up first, so a second call does nothing and the event filter, the timer handler
// and statusChanged() stand down. The window stops being a view before the machine gives up, so
// that what the machine reports to the state while stopping no longer reaches the widgets.
void MainWindow::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_state.removeView(this);
    m_refreshTimer->stop();
    qApp->removeEventFilter(this);
    m_machine->handle(fetch::event::GiveUp{});
}

} // namespace varkon::app
