// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_machine.h"
#include "core/players/page_parser.h"
#include "qt/window/main_window.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The overload has to stand in QString's own namespace for GoogleTest to find it by argument
// lookup. The macro opens that namespace when Qt is built with one and is empty otherwise.
QT_BEGIN_NAMESPACE
// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using varkon::app::MainWindow;
using varkon::testsupport::ConnectionScript;
using varkon::testsupport::Ending;
using varkon::testsupport::TestServer;

using varkon::testsupport::kFourPlayersPage;

// Binary mode keeps the line ends of a stored response as they are. A file that cannot be opened
// gives an empty string and no error, so a caller that depends on the content has to check for
// that.
std::string ReadFile(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// The window over a real fetch from a test server on 127.0.0.1.
class FormTest : public varkon::testsupport::WindowTest {};

TEST_F(FormTest, StoredLayout) {
    // The layout is examined before any fetch, so a port that refuses connections is enough and no
    // server is started.
    Open(varkon::testsupport::RefusingPort());
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Varkon status v" VARKON_VERSION));
    EXPECT_EQ(m_form->size(), QSize(642, 401));
    // The names are looked up at run time, so renaming an object in the layout breaks this test
    // without a compile error.
    for (const char* name : {"mainMenu", "filterPanel", "filterEdit", "playerList", "statusBar"})
        EXPECT_NE(m_form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(m_form->findChild<QObject*>(QStringLiteral("clientSocket")), nullptr);

    const QList<QAction*> items = m_form->findChild<QMenuBar*>(QStringLiteral("mainMenu"))->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("refreshOrStopAction"));
    EXPECT_EQ(items[0]->text().toUtf8(), QByteArray("Обновить/Остановить"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("exitAction"));
    EXPECT_EQ(items[1]->text().toUtf8(), QByteArray("Выход"));
    // The third item is the player count shown as a menu action. It is disabled, so it can be read
    // but not chosen.
    EXPECT_EQ(items[2], m_count);
    EXPECT_EQ(m_count->text(), QStringLiteral("0"));
    EXPECT_FALSE(m_count->isEnabled());
    // This holds for the friends' item too: its menu is not attached to the action, which is why
    // the menu is looked up by its own object name below.
    for (const QAction* item : items) EXPECT_EQ(item->menu(), nullptr);
    // The friends' item after the count, which opens their menu.
    EXPECT_EQ(items[3]->text().toUtf8(), QByteArray("Друзья"));
    const auto* friendsMenu = m_form->findChild<QMenu*>(QStringLiteral("friendsMenu"));
    ASSERT_NE(friendsMenu, nullptr);
    QStringList friendItems;
    for (const QAction* item : friendsMenu->actions()) friendItems << item->text();
    EXPECT_EQ(friendItems, QStringList({"Только друзья", "Список друзей…", "Обновлять каждые…", "Сообщать о друзьях"}));

    const QStringList headers = {"Имя", "Карма", "Убийства", "Известность", "Гильдия"};
    ASSERT_EQ(m_list->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(m_list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
    EXPECT_EQ(m_list->model()->rowCount(), 0);
    EXPECT_TRUE(m_edit->text().isEmpty());
    EXPECT_TRUE(StatusText().isEmpty());
    // pixelSize gives -1 for a font set in points, so this also checks that the size is given in
    // pixels.
    EXPECT_EQ(m_form->font().pixelSize(), 11);
    EXPECT_EQ(m_edit->height(), 21);
    EXPECT_EQ(m_edit->width(), m_form->centralWidget()->width());
}

// The caption is written out in the layout; a new version of the project must be a new caption too.
TEST_F(FormTest, CaptionNamesTheProjectVersion) {
    // VARKON_VERSION is a string literal that the compiler joins to the text before it. The
    // expected caption therefore follows the build's version while the layout has to be changed by
    // hand.
    Open(varkon::testsupport::RefusingPort());
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Varkon status v" VARKON_VERSION));
}

TEST_F(FormTest, FocusStartsInListAndTabGoesToFilter) {
    Open(varkon::testsupport::RefusingPort());
    EXPECT_TRUE(m_list->hasFocus());
    m_edit->setText(QStringLiteral("abc"));
    // The cursor is put in the middle of the text first. A line edit normally selects its whole
    // text when Tab brings the focus, and the test requires that this does not happen here.
    m_edit->setCursorPosition(1);
    QTest::keyClick(m_list, Qt::Key_Tab);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_FALSE(m_edit->hasSelectedText()) << "gaining the focus selects nothing";
    EXPECT_EQ(m_edit->text(), QStringLiteral("abc"));
}

TEST_F(FormTest, FilterBoxStretchesWithWindow) {
    Open(varkon::testsupport::RefusingPort());
    m_form->resize(900, 500);
    // The resize takes effect on the child widgets through events, so these must run before any
    // width is measured.
    QApplication::processEvents();
    EXPECT_EQ(m_edit->width(), m_form->centralWidget()->width());
    EXPECT_EQ(m_edit->geometry().topLeft(), QPoint(0, 0));
    const int client = m_list->viewport()->width();
    // The first column takes what the division by five leaves over. With a client width of 898,
    // columns 1 to 4 get 179 each and column 0 gets 179 + 3 = 182, which adds up to 898 again.
    EXPECT_EQ(m_header->sectionSize(0), client / 5 + client % 5);
    EXPECT_EQ(m_header->sectionSize(4), client / 5);
}

// Forty players need a vertical scroll bar in the window's starting size; the columns share
// the client width that is left, so no horizontal scroll bar takes a row's height.
TEST_F(FormTest, FortyPlayersInStartingSizeNeedNoHorizontalScrollBar) {
    // The response declares no length, so its end is marked by the server closing the connection,
    // hence Ending::Close below.
    std::string page = "HTTP/1.0 200 OK\r\n\r\n<table>";
    for (int i = 0; i < 40; ++i)
        page += "<tr class=r><td>Player" + std::to_string(i) + "</td><td>1</td><td>2</td><td>3</td><td>G</td></tr>";
    page += "</table>\r\n";
    m_server = std::make_unique<TestServer>(std::vector<ConnectionScript>{{true, {{page}}, Ending::Close}});
    Open(m_server->port());
    ASSERT_EQ(m_form->size(), QSize(642, 401));
    // Measured while the list is still empty and has no vertical scroll bar. It is the reference
    // for the narrower viewport after the fetch.
    const int fullClient = m_list->viewport()->width();
    QTest::keyClick(m_list, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("40"); }, 5000));
    // The count can change before the scroll bar is shown and the columns are laid out again, so
    // pending events are handled first.
    QApplication::processEvents();
    ASSERT_TRUE(m_list->verticalScrollBar()->isVisible());
    EXPECT_FALSE(m_list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(m_list->viewport()->width(), fullClient - m_list->verticalScrollBar()->width());
    int columns = 0;
    for (int column = 0; column < 5; ++column) columns += m_header->sectionSize(column);
    // A sum above the viewport width would call up the horizontal scroll bar, and one below it
    // would leave a gap on the right.
    EXPECT_EQ(columns, m_list->viewport()->width());
}

TEST_F(FormTest, FullFetchShowsPlayersInPageOrder) {
    OpenWithPlayers();
    // This order is the page's own. Other tests compare against it to see whether a sort or a
    // filter has changed the rows.
    EXPECT_EQ(Names(), (std::vector<QString>{"Mark", "Emma", "ARTHUR", "Вархан"}));
    EXPECT_EQ(m_list->model()->index(2, 1).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(m_list->model()->index(3, 4).data().toString(), QStringLiteral("Radar"));
    EXPECT_TRUE(StatusText().isEmpty()) << "showTable clears the status text";
    EXPECT_EQ(m_form->stats().size(), 4u);
    EXPECT_TRUE(m_errors.messages.empty());
}

TEST_F(FormTest, MenuRefreshFetchesSampleResponseWhole) {
    const std::string sample = ReadFile(VARKON_SAMPLE_RESPONSE);
    ASSERT_FALSE(sample.empty());
    // The expected rows come from parsing the same bytes that the server sends, so the sample file
    // can be replaced without editing numbers here.
    const varkon::players::PlayerTable expected = varkon::players::ParsePage(sample);
    m_server = std::make_unique<TestServer>(std::vector<ConnectionScript>{{true, {{sample}}, Ending::Close}});
    Open(m_server->port());
    m_form->findChild<QAction*>(QStringLiteral("refreshOrStopAction"))->trigger();
    const QString total = QString::number(expected.size());
    // The wait ends when the count reaches the parsed size, and on a timeout the message shows the
    // count that was reached instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_count->text() == total; }, 5000)) << m_count->text().toStdString();
    ASSERT_EQ(m_list->model()->rowCount(), static_cast<int>(expected.size()));
    // A sample of the rows, 0, 37, 74 and so on, is compared. A row lost or doubled on the way
    // would shift those after it and is likely to show up in one of them.
    for (int row = 0; row < m_list->model()->rowCount(); row += 37)
        EXPECT_EQ(m_list->model()->index(row, 2).data().toString().toStdString(), expected[row].killsText) << row;
}

// The key pressed in the list together with the filter text and the rows expected after it.
struct TypingCase {
    const char* label;
    Qt::Key key;
    QString typed;
    QString filter;
    std::vector<QString> names;
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.label;
}

class TypingTest : public FormTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, TypingInListStartsNewFilter) {
    OpenWithPlayers();
    // The box holds an old filter first, so that the test can tell a replaced text from an
    // appended one: M must give "m" and not "xyzm".
    m_edit->setText(QStringLiteral("xyz"));
    m_list->setFocus();
    ASSERT_TRUE(m_list->hasFocus());
    QTest::keyClick(m_list, GetParam().key, Qt::NoModifier);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(m_edit->text(), GetParam().filter);
    // The cursor has to stand behind the new character with nothing selected, so that the next key
    // typed continues the filter and does not overwrite it.
    EXPECT_EQ(m_edit->cursorPosition(), GetParam().filter.size());
    EXPECT_FALSE(m_edit->hasSelectedText());
    EXPECT_EQ(Names(), GetParam().names);
    EXPECT_EQ(m_count->text(), QString::number(GetParam().names.size()));
}

// The letter m finds both Mark and Emma, so case does not matter and neither does the place in the
// name. Escape and Enter empty the filter, which brings back all four rows, and q leaves none.
INSTANTIATE_TEST_SUITE_P(
    Form, TypingTest,
    ::testing::Values(TypingCase{"Letter", Qt::Key_M, "m", "m", {"Mark", "Emma"}},
                      TypingCase{"Escape", Qt::Key_Escape, "", "", {"Mark", "Emma", "ARTHUR", "Вархан"}},
                      TypingCase{"Enter", Qt::Key_Return, "", "", {"Mark", "Emma", "ARTHUR", "Вархан"}},
                      TypingCase{"NoMatch", Qt::Key_Q, "q", "q", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FormTest, CyrillicCharacterFiltersThroughCodePage) {
    OpenWithPlayers();
    // The event is built by hand because the key helpers of QTest produce ASCII text only. For
    // such a letter the key code is its Unicode value, 0x0425, and the text carries the character
    // itself. The capital typed here must match the small letter inside the name.
    QKeyEvent press(QEvent::KeyPress, 0x0425, Qt::NoModifier, QStringLiteral("Х"));
    QApplication::sendEvent(m_list, &press);
    EXPECT_EQ(m_edit->text(), QStringLiteral("Х"));
    EXPECT_EQ(Names(), (std::vector<QString>{"Вархан"}));
    EXPECT_EQ(m_count->text(), QStringLiteral("1"));
}

// The page every front end shows the same rows of for the same filter, loaded through a real fetch.
class SameRowsPage : public FormTest {
protected:
    void OpenWithSameRowsPage() {
        m_server = std::make_unique<TestServer>(
            std::vector<ConnectionScript>{{true, {{ReadFile(VARKON_SAME_ROWS_PAGE)}}, Ending::Close}});
        Open(m_server->port());
        QTest::keyClick(m_list, Qt::Key_F5);
        // An ASSERT in a helper ends the helper and not the test that called it, which then goes
        // on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("4"); }, 5000));
    }
};

// A character the code page lacks stays in the filter box as typed and matches no name, not even "Who?".
TEST_F(SameRowsPage, CharacterOutsideTheCodePageShowsAsTypedAndMatchesNoName) {
    OpenWithSameRowsPage();
    m_list->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Odiaeresis, Qt::NoModifier, QStringLiteral("ö"));
    QApplication::sendEvent(m_list, &press);
    EXPECT_EQ(m_edit->text(), QStringLiteral("ö"));
    // The names are checked as well as the count, so that neither the rows nor the number can be
    // stale on its own.
    EXPECT_EQ(Names(), std::vector<QString>{});
    EXPECT_EQ(m_count->text(), QStringLiteral("0"));
    // One Backspace is enough to bring back all four rows, which shows that the box holds a single
    // character and not a longer replacement for it.
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    EXPECT_EQ(m_count->text(), QStringLiteral("4"));
}

TEST_F(FormTest, KeysActWhileWindowIsNotActive) {
    OpenWithPlayers();
    // A second window takes over the activation, and the form keeps its own focus widget
    // meanwhile. That is why the form is asked for focusWidget() here and not the application.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_FALSE(m_form->isActiveWindow());
    ASSERT_EQ(m_form->focusWidget(), m_list);
    QTest::keyClick(m_list, Qt::Key_M);
    EXPECT_EQ(m_edit->text(), QStringLiteral("m"));
    EXPECT_EQ(m_count->text(), QStringLiteral("2"));
}

TEST_F(FormTest, CaptionEditedInPlaceKeepsKeysAndLastsUntilRefill) {
    OpenWithPlayers();
    m_list->setFocus();
    // F2 edits the current row, so one has to be set first. Row 1 is Emma.
    m_list->setCurrentIndex(m_list->model()->index(1, 0));
    QTest::keyClick(m_list, Qt::Key_F2);
    // The editor is a line edit that the view creates for the time of the edit, so it can only be
    // reached as the widget with the focus. The checks below make sure it is not the filter box,
    // into which the name would otherwise be typed.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, m_edit);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Aaron"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m_edit->text().isEmpty()) << "typing in the caption editor is not a filter";
    EXPECT_EQ(Names(), (std::vector<QString>{"Mark", "Aaron", "ARTHUR", "Вархан"}));
    // Sorting works on the rows as shown, so Aaron comes before ARTHUR. Case is ignored, and the
    // Cyrillic name follows the Latin ones.
    m_form->sortByColumn(0);
    EXPECT_EQ(Names(), (std::vector<QString>{"Aaron", "ARTHUR", "Mark", "Вархан"})) << "the edit counts in sorts";
    // A change of the filter fills the list from the stored table again: Aaron is gone and Emma is
    // back, still in the sorted order. The Cyrillic name drops out because its letter looks like a
    // Latin a but is another character.
    m_edit->setText(QStringLiteral("a"));
    EXPECT_EQ(Names(), (std::vector<QString>{"ARTHUR", "Emma", "Mark"})) << "a refill shows the table again";
}

TEST_F(FormTest, TypedCharacterStillReachesListTypeAhead) {
    OpenWithPlayers();
    // The current row starts on Emma, which contains an m but does not begin with one. After the
    // key has filtered the list, the list's own search by first letter has to end on Mark.
    m_list->setCurrentIndex(m_list->model()->index(1, 0));
    QTest::keyClick(m_list, Qt::Key_M);
    ASSERT_EQ(Names(), (std::vector<QString>{"Mark", "Emma"}));
    EXPECT_EQ(m_list->currentIndex().data().toString(), QStringLiteral("Mark"));
}

TEST_F(FormTest, EscapeWithEmptyFilterKeepsWholeTable) {
    OpenWithPlayers();
    ASSERT_TRUE(m_edit->text().isEmpty());
    // Escape in the list starts an empty filter. With the filter empty already, the text, the rows
    // and the count must come out the same.
    QTest::keyClick(m_list, Qt::Key_Escape);
    EXPECT_TRUE(m_edit->text().isEmpty());
    EXPECT_EQ(m_count->text(), QStringLiteral("4"));
}

TEST_F(FormTest, TypingTheFilterItselfChangesNothing) {
    OpenWithPlayers();
    m_edit->setText(QStringLiteral("m"));
    m_form->sortByColumn(1);
    const std::vector<QString> before = Names();
    m_list->setFocus();
    // The spy is created after the filter and the sort are set, so it counts only resets caused by
    // the key. A refill with the same text would cost the user the current row and the scroll
    // position for nothing.
    QSignalSpy resets(m_list->model(), &QAbstractItemModel::modelReset);
    QTest::keyClick(m_list, Qt::Key_M);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(m_edit->hasFocus());
}

TEST_F(FormTest, TypingInFilterBoxIsLeftToIt) {
    OpenWithPlayers();
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("ar"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("ar"));
    EXPECT_EQ(Names(), (std::vector<QString>{"Mark", "ARTHUR"})) << "Radar's guild is not searched";
    // Escape empties the filter only when pressed in the list. In the box itself it must leave the
    // text alone.
    QTest::keyClick(m_edit, Qt::Key_Escape);
    EXPECT_EQ(m_edit->text(), QStringLiteral("ar"));
}

// A click on a caption sorts by its column and marks it in the header, ascending; the page of the next fetch,
// shown in page order, takes the mark away.
TEST_F(FormTest, HeaderClickSortsAndMarksTheColumnUntilTheNextPage) {
    // The server gets one script for each of the two fetches, both with the same page, so a change
    // of order between them can come only from the window.
    m_server = std::make_unique<TestServer>(std::vector<ConnectionScript>{{true, {{kFourPlayersPage}}, Ending::Close},
                                                                          {true, {{kFourPlayersPage}}, Ending::Close}});
    Open(m_server->port());
    QTest::keyClick(m_list, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("4"); }, 5000));
    EXPECT_FALSE(m_header->isSortIndicatorShown());
    // Five pixels inside the second caption's left edge, because a press right at the border
    // between captions is taken as the start of a column resize.
    const QPoint karma(m_header->sectionViewportPosition(1) + 5, m_header->height() / 2);
    // A header is a scroll area and gets its mouse events through the viewport, so the click is
    // sent there in viewport coordinates.
    QTest::mouseClick(m_header->viewport(), Qt::LeftButton, Qt::NoModifier, karma);
    EXPECT_EQ(m_form->sortColumn(), 1);
    EXPECT_EQ(Names(), (std::vector<QString>{"ARTHUR", "Вархан", "Mark", "Emma"}));
    EXPECT_TRUE(m_header->isSortIndicatorShown());
    EXPECT_EQ(m_header->sortIndicatorSection(), 1);
    EXPECT_EQ(m_header->sortIndicatorOrder(), Qt::AscendingOrder);

    QTest::keyClick(m_list, Qt::Key_F5);
    // The count reads 4 before and after this fetch and cannot tell when it is done. The first row
    // can: it is ARTHUR while sorted and Mark in page order. The old rows stay until the new page
    // is shown, so front() has a row to read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Names().front() == QStringLiteral("Mark"); }, 5000));
    EXPECT_FALSE(m_header->isSortIndicatorShown());
}

// An answer that is not a status page leaves the list as it was and says why in the status line, with no box.
TEST_F(FormTest, AnAnswerWithNoPlayerTableKeepsTheList) {
    m_server = std::make_unique<TestServer>(std::vector<ConnectionScript>{
        {true, {{kFourPlayersPage}}, Ending::Close},
        {true,
         {{"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html><body>Not found</body></html>"}},
         Ending::Close}});
    Open(m_server->port());
    QTest::keyClick(m_list, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("4"); }, 5000));
    QTest::keyClick(m_list, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The status line may carry text while the fetch is still running, so the wait also
            // asks for the connection to be over before the final message is read.
            return !StatusText().isEmpty() && !m_form->fetchMachine().isConnecting() &&
                   !m_form->fetchMachine().isConnected();
        },
        5000));
    EXPECT_EQ(StatusText(), QStringLiteral("В ответе сервера нет таблицы игроков"));
    EXPECT_EQ(Names(), (std::vector<QString>{"Mark", "Emma", "ARTHUR", "Вархан"}));
    EXPECT_EQ(m_count->text(), QStringLiteral("4"));
    // The message of this case belongs in the status line. A dropped connection, as in the next
    // test, is reported through m_errors instead.
    EXPECT_TRUE(m_errors.messages.empty());
}

// An answer cut short of its declared length is a failure: the box says so in Russian and the list stays.
TEST_F(FormTest, AnAnswerCutShortKeepsTheListAndSaysSo) {
    m_server = std::make_unique<TestServer>(std::vector<ConnectionScript>{
        {true, {{kFourPlayersPage}}, Ending::Close},
        {true, {{"HTTP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\n" + kFourPlayersPage}}, Ending::Close}});
    Open(m_server->port());
    QTest::keyClick(m_list, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_count->text() == QStringLiteral("4"); }, 5000));
    QTest::keyClick(m_list, Qt::Key_F5);
    // The count stays at 4 whether the second fetch has finished or not, so the wait watches the
    // collected error messages.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_errors.messages.empty(); }, 5000));
    // All of kFourPlayersPage follows the blank line that ends the head, so its full size is the
    // number of body bytes received. The head itself is not counted.
    const std::string body = std::to_string(kFourPlayersPage.size());
    EXPECT_EQ(m_errors.messages,
              (std::vector<std::string>{"Ответ сервера оборван: получено " + body + " из 9000 байт"}));
    EXPECT_EQ(Names(), (std::vector<QString>{"Mark", "Emma", "ARTHUR", "Вархан"}));
    EXPECT_EQ(m_count->text(), QStringLiteral("4"));
}

TEST_F(FormTest, ShadingFromPixelsWhiteFirstAndFollowsSort) {
    OpenWithPlayers();
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor grey(0xF9, 0xF9, 0xF9);
    const auto shadeOf = [this](int row) {
        const QImage image = m_list->viewport()->grab().toImage();
        // The sample point lies in the fourth column, two pixels from the right edge and halfway
        // down, so it reads the fill of the row and not a cell's border.
        const QRect cell = m_list->visualRect(m_list->model()->index(row, 3));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    // Rows 0 and 2 are white, rows 1 and 3 grey.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(shadeOf(row), row % 2 ? grey : white) << row;
    m_form->sortByColumn(3);
    QApplication::processEvents();
    // The first row has changed from Mark, so the rows really moved. The same pattern after that
    // shows that the shade goes by position and not by player.
    ASSERT_EQ(Names().front(), QStringLiteral("Вархан"));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(shadeOf(row), row % 2 ? grey : white) << row;
}

TEST_F(FormTest, F5FromFilterBoxStartsAndStops) {
    m_server = std::make_unique<TestServer>(
        std::vector<ConnectionScript>{{true, {{"HTTP/1.0 200 OK\r\n\r\n"}}, Ending::Hold}});
    Open(m_server->port());
    m_edit->setFocus();
    const varkon::fetch::FetchMachine& fetch = m_form->fetchMachine();
    QTest::keyClick(m_edit, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.isConnected(); }, 5000));
    // The last argument marks the release as an auto-repeat, which is what arrives while a key is
    // held down. If such an event counted, holding F5 would start and stop the fetch in turn.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(m_edit, &repeat);
    EXPECT_TRUE(fetch.isConnected()) << "an auto-repeated release does nothing";
    QTest::keyClick(m_edit, Qt::Key_F5);
    // There is no wait before this check: the stop has to be complete by the time the key event
    // returns.
    EXPECT_FALSE(fetch.isConnected());
    EXPECT_TRUE(m_form->fetchMachine().stoppedByUser());
    EXPECT_TRUE(m_edit->hasFocus());
    // A stop by the user is no failure, so it must not produce an error message.
    EXPECT_TRUE(m_errors.messages.empty());
}

// Answers the next modal question box with the given button once it shows.
void AnswerQuestion(QMessageBox::StandardButton answer, QString* text, QString* title, QMessageBox::Icon* icon) {
    // Call this before the box is opened, since opening it blocks the caller. The pointers are
    // copied into the lambda, which runs after this function has returned, so the variables they
    // point to must live until then.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box the three outputs keep their starting values, and the caller's comparisons
        // fail on them.
        if (box == nullptr) return;
        *text = box->text();
        *title = box->windowTitle();
        *icon = box->icon();
        // The click comes last because it closes the box, and the texts have to be read before
        // that. The box must have the given button, or there is nothing to click.
        box->button(answer)->click();
    });
}

TEST_F(FormTest, ExitQuestionNoKeepsRunningFetch) {
    m_server = std::make_unique<TestServer>(
        std::vector<ConnectionScript>{{true, {{"HTTP/1.0 200 OK\r\n\r\n"}}, Ending::Hold}});
    Open(m_server->port());
    const varkon::fetch::FetchMachine& fetch = m_form->fetchMachine();
    m_form->refreshOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.isConnected(); }, 5000));
    QString text, title;
    // NoIcon is a value the question box must not have, so the icon check cannot pass unless the
    // box was really seen.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerQuestion(QMessageBox::No, &text, &title, &icon);
    m_form->findChild<QAction*>(QStringLiteral("exitAction"))->trigger();
    EXPECT_EQ(text.toUtf8(), QByteArray("Уходишь?"));
    EXPECT_EQ(title.toUtf8(), QByteArray("Глупый вопрос"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(m_form->isVisible());
    // The question runs its own event loop while the fetch is open, and answering No must leave
    // both the window and the connection as they were.
    EXPECT_TRUE(fetch.isConnected());
}

TEST_F(FormTest, ExitQuestionYesClosesWithoutHandlers) {
    m_server = std::make_unique<TestServer>(
        std::vector<ConnectionScript>{{true, {{"HTTP/1.0 200 OK\r\n\r\nabc"}}, Ending::Hold}});
    Open(m_server->port());
    const varkon::fetch::FetchMachine& fetch = m_form->fetchMachine();
    m_form->refreshOrStop();
    // The exit has to fall in the middle of a transfer, so the test waits until some bytes have
    // arrived. The server then holds the connection, and the fetch cannot finish by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_form->fetchMachine().receivedBytes() > 3; }, 5000));
    // Taken before the exit, to be compared afterwards. Closing ends the connection, and that must
    // not be reported as an error or a finished fetch.
    const QString status = StatusText();
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerQuestion(QMessageBox::Yes, &text, &title, &icon);
    m_form->askToExit();
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_FALSE(fetch.isConnected());
    EXPECT_EQ(StatusText(), status) << "no handler writes the status line at the end";
    // The part of the page received so far is not shown as a table, so the count keeps its
    // starting value.
    EXPECT_EQ(m_count->text(), QStringLiteral("0"));
}

TEST_F(FormTest, TitleBarCloseDoesNotAsk) {
    Open(varkon::testsupport::RefusingPort());
    bool asked = false;
    // Should a box appear after all, the timer records it and answers it, so the test fails with a
    // message instead of hanging in close().
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::No)->click();
        }
    });
    EXPECT_TRUE(m_form->close());
    // The timer gets its chance to fire here, while the variable it refers to still exists.
    // Without this line asked would be false merely because nothing had run.
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(m_form->isVisible());
}

} // namespace
