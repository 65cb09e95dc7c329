// SPDX-License-Identifier: MIT
// The window as a user of a given language meets it: Qt's own buttons, the system's error
// texts and what a screen reader is told about the controls.
#include "locale_scope.h"
#include "qt/errorbox/error_box.h"
#include "qt/window/main_menu_bar.h"
#include "qt/window/main_window.h"
#include "qt/window/qt_translations.h"
#include "test_server.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Checks the texts a user gets from the main window under a given process locale and Qt catalogue,
// and what Qt's accessibility interfaces report for its controls. The box tests open a window,
// start a timer that will read and close the next modal box, and only then trigger that box. The
// order matters because the exit question holds its caller until it is answered. The accessibility
// tests build a window of their own and query it directly, without a locale or a translator set up
// first.
QT_BEGIN_NAMESPACE
// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// The overload has to sit in QString's own namespace, which is a real one when Qt is configured
// with a namespace, for GoogleTest to find it by argument-dependent lookup.
QT_END_NAMESPACE

namespace {

using namespace std::chrono_literals;
using varkon::app::MainWindow;
using varkon::testsupport::ConnectionScript;
using varkon::testsupport::Ending;
using varkon::testsupport::LocaleScope;
using varkon::testsupport::Piece;
using varkon::testsupport::TestServer;

struct LanguageCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters and digits.
    const char* label;
    const char* systemLocale; // the process locale, for the system's messages
    QLocale qtLocale;         // the locale whose Qt catalogue is loaded
    // Button texts are given without the mnemonic '&', as ReadNextBox strips it.
    QString yes;
    QString no;
    QString resetError; // the error box's text after a reset while reading
};

// Found by argument-dependent lookup, so it stays in the namespace of LanguageCase; without it
// GoogleTest would print the struct's raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.label;
}

// A shown box's texts, read by a timer inside its modal loop; then the box is closed with close.
struct ShownBox {
    // Both fields stay empty when no box was read, which is how the tests tell that they still
    // have to wait.
    QString text;
    std::vector<QString> buttons; // in the box's button order, without the mnemonic '&'
};

// Returns at once and does its work from the event loop, looking for a box every 10 ms. The 500th
// miss ends the search, after about 5 seconds. The pointer is kept by the timer, so the target
// must outlive the search.
void ReadNextBox(ShownBox* shown, QMessageBox::StandardButton close) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The lambda captures by value and cannot change its copies, so the count lives behind a
    // shared pointer that also outlives this function.
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        // The cast gives null both when nothing is modal and when the modal widget is no message
        // box; either counts as a miss.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr && ++*polls < 500) return;
        // Stopped before the click so that no later tick reads the box again. Deletion is deferred
        // because the timer is still delivering its own signal.
        poll->stop();
        poll->deleteLater();
        if (box == nullptr) return;
        shown->text = box->text();
        for (QAbstractButton* button : box->buttons())
            shown->buttons.push_back(button->text().remove(QLatin1Char('&')));
        // The click comes last, since it ends the modal loop and the box may be gone afterwards.
        // The box must have the requested button.
        box->button(close)->click();
    });
    poll->start();
}

class UserLanguageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    // Locale and translator are in place before a test opens its window. A failed assertion here
    // keeps the test body from running.
    void SetUp() override {
        m_locale = std::make_unique<LocaleScope>(GetParam().systemLocale);
        ASSERT_TRUE(m_locale->ok()) << GetParam().systemLocale
                                    << " is missing (localedef -i ru_RU -f UTF-8 ru_RU.UTF-8)";
        // The result may be null when there is no catalogue; then nothing is installed and Qt
        // keeps its built-in English texts.
        m_qtTexts = varkon::app::QtTranslations(GetParam().qtLocale);
        if (m_qtTexts) QApplication::installTranslator(m_qtTexts.get());
    }
    // Undoes the setup in reverse: the window goes before the server it may be talking to, and the
    // translator, which removes itself from the application when destroyed, before the locale.
    void TearDown() override {
        m_form.reset();
        m_server.reset();
        m_qtTexts.reset();
        m_locale.reset();
    }

    // Activation is asynchronous, so the helper waits for it before the test goes on.
    void Open(std::uint16_t port) {
        m_form = std::make_unique<MainWindow>(varkon::fetch::Endpoint{"127.0.0.1", port}, m_errors);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }

    std::unique_ptr<LocaleScope> m_locale;
    std::unique_ptr<QTranslator> m_qtTexts;
    // Declared before the window, which is given a reference to it; members are destroyed in
    // reverse order, so the window goes first.
    varkon::errorbox::ErrorBox m_errors;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<MainWindow> m_form;
};

// The question itself is expected in Russian in each case; only the buttons follow the Qt locale.
// The answer is No, so the window must still be visible.
TEST_P(UserLanguageTest, ExitQuestionButtonsSpeakTheUsersLanguage) {
    Open(varkon::testsupport::RefusingPort());
    ShownBox shown;
    ReadNextBox(&shown, QMessageBox::No);
    m_form->askToExit();
    EXPECT_EQ(shown.text, QStringLiteral("Уходишь?"));
    // Button order depends on the platform's style, so both lists are sorted and only their
    // contents compared.
    std::sort(shown.buttons.begin(), shown.buttons.end());
    std::vector<QString> expected{GetParam().yes, GetParam().no};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown.buttons, expected);
    EXPECT_TRUE(m_form->isVisible());
}

// The error box shows the system's message readable, in the user's language, after a reset.
TEST_P(UserLanguageTest, ResetErrorBoxReadsInTheUsersLanguage) {
    // The script sends bytes before its reset because the failure has to come from reading: the
    // expected text names 'recv'.
    m_server = std::make_unique<TestServer>(
        std::vector<ConnectionScript>{{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    Open(m_server->port());
    ShownBox shown;
    ReadNextBox(&shown, QMessageBox::Ok);
    m_form->refreshOrStop();
    // The box opens later, from the event loop, so the test waits. Text and buttons are filled in
    // one timer call, so a non-empty button list means both are complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.buttons.empty(); }, 5000));
    EXPECT_EQ(shown.text, GetParam().resetError);
    EXPECT_EQ(shown.buttons, std::vector<QString>{QStringLiteral("OK")});
}

// The expected text is the same for all three cases: it carries the number and no system message,
// so the locale must not change it.
TEST_P(UserLanguageTest, RefusedErrorBoxShowsTheCode) {
    Open(varkon::testsupport::RefusingPort());
    ShownBox shown;
    ReadNextBox(&shown, QMessageBox::Ok);
    m_form->refreshOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.buttons.empty(); }, 5000));
    EXPECT_EQ(shown.text, QStringLiteral("Asynchronous socket error 10061."));
}

// Three tests over three cases give nine runs. The last two cases share the process locale and
// differ only in the Qt locale, yet expect equal texts.
INSTANTIATE_TEST_SUITE_P(
    Window, UserLanguageTest,
    ::testing::Values(
        LanguageCase{
            "Russian", "ru_RU.UTF-8", QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("Да"),
            QStringLiteral("Нет"),
            QStringLiteral("Windows socket error: Соединение разорвано другой стороной (10054), on API 'recv'")},
        LanguageCase{"C", "C", QLocale::c(), QStringLiteral("Yes"), QStringLiteral("No"),
                     QStringLiteral("Windows socket error: Connection reset by peer (10054), on API 'recv'")},
        // Qt has no catalogue for Zulu: its buttons stay English.
        LanguageCase{"NoQtCatalogue", "C", QLocale(QLocale::Zulu, QLocale::SouthAfrica), QStringLiteral("Yes"),
                     QStringLiteral("No"),
                     QStringLiteral("Windows socket error: Connection reset by peer (10054), on API 'recv'")}),
    [](const auto& info) { return std::string(info.param.label); });

struct AccessibleCase {
    // The object name to search for, in Latin-1; it also serves as the test's name suffix.
    const char* control;
    QAccessible::Role role;
    QString name;
    QString description;
};

void PrintTo(const AccessibleCase& c, std::ostream* out) {
    *out << c.control;
}

// Has no locale setup: the Russian names are expected whatever locale the process runs in.
class AccessibleControlTest : public ::testing::TestWithParam<AccessibleCase> {};

TEST_P(AccessibleControlTest, ControlHasRussianNameAndDescription) {
    varkon::errorbox::ErrorBox errors;
    MainWindow form(varkon::fetch::Endpoint{"127.0.0.1", varkon::testsupport::RefusingPort()}, errors);
    form.show();
    auto* control = form.findChild<QWidget*>(QString::fromLatin1(GetParam().control));
    ASSERT_NE(control, nullptr);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), GetParam().role);
    EXPECT_EQ(accessible->text(QAccessible::Name), GetParam().name);
    EXPECT_EQ(accessible->text(QAccessible::Description), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Window, AccessibleControlTest,
    ::testing::Values(
        AccessibleCase{"filterEdit", QAccessible::EditableText, QStringLiteral("Фильтр игроков по имени"),
                       QStringLiteral("Список показывает только игроков, в имени которых есть этот текст, без учёта "
                                      "регистра")},
        AccessibleCase{"playerList", QAccessible::Table, QStringLiteral("Список игроков"),
                       QStringLiteral("Имя, карма, убийства, известность и гильдия каждого игрока; контекстное "
                                      "меню (Shift+F10) сортирует список и отмечает друзей")},
        AccessibleCase{"statusBar", QAccessible::StatusBar, QStringLiteral("Строка состояния"),
                       QStringLiteral("Ход загрузки списка игроков с сервера")}),
    [](const auto& info) { return std::string(info.param.control); });

// The menu bar tells a screen reader its key, F10, through an action that does what the key
// does, while its items stay as Qt shows them.
TEST(AccessibleMenuBar, TellsItsKeyAndTakesTheKeyboardToItsItems) {
    varkon::errorbox::ErrorBox errors;
    MainWindow form(varkon::fetch::Endpoint{"127.0.0.1", varkon::testsupport::RefusingPort()}, errors);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Looked up by its own class because isKeyboardActive() is not part of QMenuBar.
    auto* bar = form.findChild<varkon::app::MainMenuBar*>("mainMenu");
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::MenuBar);
    // One child per action: the bar's own interface must neither hide an item nor add one.
    EXPECT_EQ(menu->childCount(), bar->actions().size());
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), QStringLiteral("Обновить/Остановить"));
    EXPECT_EQ(menu->child(0)->parent(), menu);
    QAccessibleActionInterface* actions = menu->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
              QStringList{QStringLiteral("F10")});
    // Without this check the one after doAction() could pass on a bar that was active from the
    // start.
    ASSERT_FALSE(bar->isKeyboardActive());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(bar->isKeyboardActive());
    EXPECT_EQ(bar->activeAction(), bar->actions().at(0));
}

// The count item is found as a screen reader finds it, as a child of the menu bar, and its
// name says what the number counts.
TEST(AccessibleCountItem, NamesTheNumberOfShownPlayers) {
    // Three players, one with negative karma and no guild, so the count has to go from 0 to 3.
    const std::string page = "HTTP/1.0 200 OK\r\n\r\n<table>"
                             "<tr class=r><td>Mark</td><td>5</td><td>1</td><td>10</td><td>Stars</td></tr>"
                             "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr>"
                             "<tr class=r><td>Anna</td><td>7</td><td>4</td><td>40</td><td>Radar</td></tr></table>\r\n";
    TestServer server({ConnectionScript{true, {Piece{page}}, Ending::Close}});
    varkon::errorbox::ErrorBox errors;
    MainWindow form(varkon::fetch::Endpoint{"127.0.0.1", server.port()}, errors);
    form.show();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(form.findChild<QMenuBar*>("mainMenu"));
    ASSERT_NE(menu, nullptr);
    auto* count = form.findChild<QAction*>(QStringLiteral("countItem"));
    QAccessibleInterface* item = nullptr;
    // The item is recognised by the action behind it, not by its position, which is checked
    // separately below.
    for (int child = 0; child < menu->childCount(); ++child)
        if (menu->child(child)->object() == count) item = menu->child(child);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_TRUE(item->state().disabled);
    EXPECT_EQ(item->parent(), menu);
    // Counted from zero, so this is the third item.
    EXPECT_EQ(menu->indexOfChild(item), 2);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Игроков в списке: 0"));
    EXPECT_EQ(item->text(QAccessible::Description),
              QStringLiteral("Сколько игроков сейчас показывает список под фильтром"));
    const QRect shown = form.findChild<QMenuBar*>("mainMenu")->actionGeometry(count);
    // Only sizes are compared: rect() is in screen coordinates, actionGeometry() in the menu bar's
    // own.
    EXPECT_EQ(item->rect().size(), shown.size());
    form.refreshOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("3"); }, 5000));
    // The interface obtained before the fetch is asked again, so the name has to follow the
    // action's current text.
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Игроков в списке: 3"));
}

} // namespace
