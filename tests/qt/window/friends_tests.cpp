// SPDX-License-Identifier: MIT
// The friends in the Qt window: marked from the keyboard, drawn in bold, shown alone, kept over a restart and a
// refresh.
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

using varkon::testsupport::ConnectionScript;
using varkon::testsupport::Ending;
using varkon::testsupport::kFourPlayersPage;
using varkon::testsupport::TestServer;

// The same players in another order, Mark gone.
const std::string kLaterPage =
    "HTTP/1.0 200 OK\r\n\r\n<table>"
    "<tr class=r><td>\xC2\xE0\xF0\xF5\xE0\xED</td><td>7</td><td>4</td><td>40</td><td>Radar</td></tr>"
    "<tr class=r><td>ARTHUR</td><td>12</td><td>3</td><td>20</td><td>Guards</td></tr>"
    "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr></table>";

QString FriendsFile() {
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/varkon-status/friends.txt");
}

class FriendsWindowTest : public varkon::testsupport::WindowTest {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override {
        WindowTest::TearDown();
        Forget();
    }
    // Every test starts with no friends and the choices at their defaults.
    static void Forget() {
        QFile::remove(FriendsFile());
        QSettings(QStringLiteral("varkon-status"), QStringLiteral("varkon-status")).clear();
    }

    // Opens the window on a server that serves these pages, one per connection, and fetches the first.
    void OpenServing(const std::vector<std::string>& pages) {
        std::vector<ConnectionScript> scripts;
        for (const std::string& page : pages) scripts.push_back({true, {{page}}, Ending::Close});
        m_server = std::make_unique<TestServer>(scripts);
        Open(m_server->port());
        Refresh();
    }
    void Refresh() {
        const QString before = StatusText();
        QTest::keyClick(m_list, Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return m_form->fetchMachine().stage() == varkon::fetch::FetchMachine::Stage::Idle &&
                       m_count->text() != QStringLiteral("0");
            },
            5000));
    }

    bool Bold(int row) const {
        const QVariant font = m_list->model()->index(row, 0).data(Qt::FontRole);
        return font.isValid() && qvariant_cast<QFont>(font).bold();
    }

    // Opens the row menu at the current row with Shift+F10 and picks its one item.
    QString MarkCurrentWithKeyboard() {
        QString picked;
        QTimer::singleShot(0, [&picked] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            picked = menu->actions().value(0)->text();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(m_list, Qt::Key_F10, Qt::ShiftModifier);
        return picked;
    }
};

TEST_F(FriendsWindowTest, AFriendMarkedWithTheKeyboardIsBoldAndKept) {
    OpenServing({kFourPlayersPage, kFourPlayersPage});
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_Down); // Mark
    QTest::keyClick(m_list, Qt::Key_Down); // Emma
    EXPECT_EQ(MarkCurrentWithKeyboard(), QStringLiteral("Добавить в друзья"));
    EXPECT_FALSE(Bold(0));
    EXPECT_TRUE(Bold(1));
    QFile file(FriendsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Emma\n"));
    file.close();

    // Another run of the window reads the friend back.
    m_form.reset();
    Open(m_server->port());
    Refresh();
    EXPECT_TRUE(Bold(1));
    EXPECT_EQ(StatusText(), QStringLiteral("Друзей в игре: 1"));
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_Down);
    QTest::keyClick(m_list, Qt::Key_Down);
    EXPECT_EQ(MarkCurrentWithKeyboard(), QStringLiteral("Убрать из друзей"));
    EXPECT_FALSE(Bold(1));
}

TEST_F(FriendsWindowTest, OnlyFriendsShowsThemUnderTheFilter) {
    OpenServing({kFourPlayersPage});
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_Down);
    MarkCurrentWithKeyboard(); // Mark
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_list, Qt::Key_Down);
    MarkCurrentWithKeyboard(); // Вархан
    auto* only = m_form->findChild<QAction*>(QStringLiteral("onlyFriendsAction"));
    ASSERT_NE(only, nullptr);
    only->trigger();
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("Mark"), QStringLiteral("Вархан")}));
    EXPECT_EQ(m_count->text(), QStringLiteral("2"));
    m_edit->setText(QStringLiteral("m"));
    EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("Mark")});
    EXPECT_EQ(m_count->text(), QStringLiteral("1"));
    EXPECT_TRUE(QSettings(QStringLiteral("varkon-status"), QStringLiteral("varkon-status"))
                    .value(QStringLiteral("friends/onlyFriends"))
                    .toBool());
}

TEST_F(FriendsWindowTest, ARefreshKeepsTheSelectedPlayerSelected) {
    OpenServing({kFourPlayersPage, kLaterPage});
    m_list->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_list, Qt::Key_Down); // ARTHUR
    ASSERT_EQ(m_list->currentIndex().row(), 2);
    Refresh();
    ASSERT_EQ(m_count->text(), QStringLiteral("3"));
    EXPECT_EQ(m_list->currentIndex().row(), 1);
    EXPECT_TRUE(m_list->selectionModel()->isSelected(m_list->currentIndex()));
    EXPECT_EQ(m_list->currentIndex().data().toString(), QStringLiteral("ARTHUR"));
}

} // namespace

namespace {

// The row menu sorts without the mouse: «Сортировать по» and a column, as a click on its header.
TEST_F(FriendsWindowTest, TheRowMenuSortsByAColumn) {
    OpenServing({kFourPlayersPage});
    m_list->setFocus();
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        // Past «Добавить в друзья» to «Сортировать по», into it, and down to «Карма».
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        QTimer::singleShot(0, [] {
            auto* sortBy = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (sortBy == nullptr) return;
            QTest::keyClick(sortBy, Qt::Key_Down);
            QTest::keyClick(sortBy, Qt::Key_Return);
        });
    });
    QTest::keyClick(m_list, Qt::Key_Menu);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_form->sortColumn() == 1; }, 2000));
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("ARTHUR"), QStringLiteral("Вархан"), QStringLiteral("Mark"),
                                             QStringLiteral("Emma")}));
    EXPECT_EQ(m_header->sortIndicatorSection(), 1);
}

} // namespace
