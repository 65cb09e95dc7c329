// SPDX-License-Identifier: MIT
#pragma once

#include "qt/window/main_window.h"
#include "test_server.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace varkon::testsupport {

// Errors the window would show in a box, kept for the test to read.
class RecordedErrors : public report::ErrorReporter {
public:
    void reportError(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A page of four players: Mark, Emma, ARTHUR, Вархан.
inline const std::string kFourPlayersPage =
    "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
    "<table><tr class=h><td>Name</td><td>Karma</td><td>Kills</td><td>Fame</td><td>Guild</td></tr>"
    "<tr class=r><td>Mark</td><td>5</td><td>1</td><td>10</td><td>Stars</td></tr>"
    "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr>"
    "<tr class=r><td>ARTHUR</td><td>12</td><td>3</td><td>20</td><td>Guards</td></tr>"
    "<tr class=r><td>\xC2\xE0\xF0\xF5\xE0\xED</td><td>7</td><td>4</td><td>40</td><td>Radar</td></tr></table>\r\n";

// The main window, shown and active, with its controls found by their object names.
class WindowTest : public ::testing::Test {
protected:
    void Open(std::uint16_t port) {
        m_form = std::make_unique<app::MainWindow>(fetch::Endpoint{"127.0.0.1", port}, m_errors);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        m_list = m_form->findChild<QAbstractItemView*>(QStringLiteral("playerList"));
        m_edit = m_form->findChild<QLineEdit*>(QStringLiteral("filterEdit"));
        m_menu = m_form->findChild<QMenuBar*>(QStringLiteral("mainMenu"));
        m_count = m_form->findChild<QAction*>(QStringLiteral("countItem"));
        ASSERT_NE(m_list, nullptr);
        m_header = m_list->findChild<QHeaderView*>(QStringLiteral("playerListHeader"));
        ASSERT_NE(m_header, nullptr);
        ASSERT_NE(m_edit, nullptr);
        ASSERT_NE(m_menu, nullptr);
        ASSERT_NE(m_count, nullptr);
    }

    // Opens the window and fetches the four players into it with F5.
    void OpenWithPlayers() {
        m_server =
            std::make_unique<TestServer>(std::vector<ConnectionScript>{{true, {{kFourPlayersPage}}, Ending::Close}});
        Open(m_server->port());
        QTest::keyClick(m_list, Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("4"); }, 5000));
    }

    // The names the list shows, top to bottom.
    std::vector<QString> Names() const {
        std::vector<QString> names;
        for (int row = 0; row < m_list->model()->rowCount(); ++row)
            names.push_back(m_list->model()->index(row, 0).data().toString());
        return names;
    }

    // The status line's text.
    QString StatusText() const {
        return m_form->findChild<QStatusBar*>(QStringLiteral("statusBar"))->findChild<QLabel*>()->text();
    }

    void TearDown() override {
        m_form.reset();
        m_server.reset();
    }

    RecordedErrors m_errors;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<app::MainWindow> m_form;
    QAbstractItemView* m_list = nullptr;
    // The list's column header.
    QHeaderView* m_header = nullptr;
    QLineEdit* m_edit = nullptr;
    QMenuBar* m_menu = nullptr;
    QAction* m_count = nullptr;
};

} // namespace varkon::testsupport
