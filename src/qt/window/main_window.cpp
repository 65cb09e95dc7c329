// SPDX-License-Identifier: MIT
#include "qt/window/main_window.h"

#include "core/window/window_layout.h"
#include "core/window/window_placement.h"
#include "qt/fetch/client_socket.h"
#include "qt/list/player_list_model.h"
#include "qt/list/player_list_view.h"
#include "qt/window/count_item_accessible.h"
#include "qt/window/filter_edit.h"
#include "qt/window/main_menu_bar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <string_view>
#include <utility>

namespace varkon::app {
namespace {

using window::kPanelHeight;

// The stored layout sizes the whole window, frame included, with a 4-pixel frame and a
// 19-pixel caption; Qt sizes what is inside the frame.
constexpr int kFrameWidth = 4;
constexpr int kCaptionHeight = 19;
constexpr int kFontPixels = 11;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

MainWindow::MainWindow(fetch::Endpoint server, report::ErrorReporter& errors, QWidget* parent)
    : QMainWindow(parent), m_state(errors) {
    setObjectName(QStringLiteral("mainWindow"));
    m_socket = new fetch::ClientSocket(this);
    m_machine = std::make_unique<fetch::FetchMachine>(std::move(server), *m_socket, m_state);
    m_socket->setEventSink(m_machine.get());
    buildLayout();
    connectHandlers();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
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

    m_mainMenu = new MainMenuBar(this);
    m_mainMenu->setObjectName(QStringLiteral("mainMenu"));
    m_refreshOrStop = new QAction(Text(window::kRefreshStopText), this);
    m_refreshOrStop->setObjectName(QStringLiteral("refreshOrStopAction"));
    m_exit = new QAction(Text(window::kExitText), this);
    m_exit->setObjectName(QStringLiteral("exitAction"));
    QAccessible::installFactory(CountItemAccessible::factory);
    m_countItem = new QAction(QStringLiteral("0"), this);
    m_countItem->setObjectName(QStringLiteral("countItem"));
    m_countItem->setEnabled(false);
    m_mainMenu->addAction(m_refreshOrStop);
    m_mainMenu->addAction(m_exit);
    m_mainMenu->addAction(m_countItem);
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
    m_edit->setAccessibleName(Text("Фильтр игроков по имени"));
    m_edit->setAccessibleDescription(
        Text("Список показывает только игроков, в имени которых есть этот текст, без учёта регистра"));
    m_list->setAccessibleName(Text("Список игроков"));
    m_list->setAccessibleDescription(Text(
        "Имя, карма, убийства, известность и гильдия каждого игрока; щелчок по заголовку столбца сортирует список"));
    m_statusBar->setAccessibleName(Text("Строка состояния"));
    m_statusBar->setAccessibleDescription(Text("Ход загрузки списка игроков с сервера"));

    setTabOrder(m_list, m_edit);
    m_list->setFocus(Qt::OtherFocusReason);

    m_edit->setWidgetBelow(m_list);

    // The stored size where the screen has room for it, else as much as it has.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const window::ScreenRect frame = window::PlacedWindow({area.x(), area.y(), area.width(), area.height()},
                                                          window::kWindowWidth, window::kWindowHeight);
    resize(frame.width - 2 * kFrameWidth, frame.height - 2 * kFrameWidth - kCaptionHeight);
    if (screen != nullptr) move(frame.left, frame.top);
}

void MainWindow::connectHandlers() {
    connect(m_refreshOrStop, &QAction::triggered, this, &MainWindow::refreshOrStop);
    connect(m_exit, &QAction::triggered, this, &MainWindow::askToExit);
    connect(m_edit, &QLineEdit::textChanged, this, &MainWindow::filterTextChanged);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &MainWindow::sortByColumn);
    m_state.addView(this);
}

void MainWindow::refreshOrStop() {
    m_machine->handle(fetch::event::RefreshOrStop{});
}

void MainWindow::askToExit() {
    QMessageBox question(QMessageBox::Question, Text(window::kExitQuestionTitle), Text(window::kExitQuestion),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("ExitQuestion"));
    question.setDefaultButton(QMessageBox::Yes);
    question.setWindowModality(Qt::ApplicationModal);
    if (question.exec() == QMessageBox::Yes) close();
}

void MainWindow::sortByColumn(int column) {
    m_state.sortBy(column);
}

void MainWindow::filterTextChanged() {
    m_state.setFilterText(m_edit->text().toStdString());
}

void MainWindow::statusChanged(const std::string& utf8) {
    if (!m_shutDown) m_statusText->setText(QString::fromStdString(utf8));
}

void MainWindow::countChanged(const std::string& utf8) {
    m_countItem->setText(QString::fromStdString(utf8));
    m_mainMenu->repaint();
}

void MainWindow::sortIndicatorChanged(int column) {
    m_list->showSortIndicator(column);
}

bool MainWindow::isOwnFocus(QObject* watched) const {
    // The window's own focus child, which keeps the keys even while the window system
    // has not (yet) made the window active, as with no window manager.
    QWidget* focus = focusWidget();
    if (focus == nullptr) return watched == this;
    if (watched != focus) return false;
    // The in-place caption editor belongs to the list, not to the window.
    return focus == m_list || !m_list->isAncestorOf(focus);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_shutDown) return false;
    if (event->type() == QEvent::KeyRelease && isOwnFocus(watched)) {
        handleKeyRelease(static_cast<const QKeyEvent&>(*event));
        return false;
    }
    if (event->type() == QEvent::KeyPress && isOwnFocus(watched))
        return handleTypedKey(static_cast<const QKeyEvent&>(*event));
    return false;
}

void MainWindow::handleKeyRelease(const QKeyEvent& key) {
    if (key.key() == Qt::Key_F5 && !key.isAutoRepeat()) refreshOrStop();
}

bool MainWindow::handleTypedKey(const QKeyEvent& key) {
    if (key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return false;
    const window::FocusPlace where = focusWidget() == m_edit       ? window::FocusPlace::FilterBox
                                     : focusWidget() == m_mainMenu ? window::FocusPlace::MenuBar
                                                                   : window::FocusPlace::Elsewhere;
    window::TypedKey typed = m_state.typed(where, key.text().front().unicode());
    // A character beyond the Basic Multilingual Plane comes whole in one event.
    if (!typed.startsFilter && typed.swallowed && key.text().size() > 1)
        typed = m_state.typed(where, key.text().at(1).unicode());
    if (!typed.startsFilter) return typed.swallowed;
    m_edit->setFocus(Qt::OtherFocusReason);
    const QString text = QString::fromStdString(typed.filterText);
    if (m_edit->text() != text) m_edit->setText(text);
    m_edit->deselect();
    m_edit->setCursorPosition(static_cast<int>(text.size()));
    return typed.swallowed;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) shutDown();
}

void MainWindow::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_state.removeView(this);
    qApp->removeEventFilter(this);
    m_machine->handle(fetch::event::GiveUp{});
}

} // namespace varkon::app
