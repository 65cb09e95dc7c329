// SPDX-License-Identifier: MIT
// The window without a mouse: the menu bar by F10 or Alt alone, the list's current row
// after Tab, and Down from the filter box into the list; the keys the window gave a
// meaning before keep it.
#include "core/fetch/fetch_machine.h"
#include "window_fixture.h"

#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using varkon::testsupport::WindowTest;

// One step of a key sequence: a click of a key, or a press or a release alone.
struct Stroke {
    // Press and Release exist beside Click because a click lets go of the key at once. Holding Alt
    // while F3 is clicked, as in AltWithAnotherKeyIsNoMenu, needs the two halves of Alt sent
    // apart.
    enum Kind { Click, Press, Release };
    Kind kind;
    Qt::Key key;
    // The Alt cases come both with and without Qt::AltModifier on the event of the Alt key itself,
    // and the window has to take either form as Alt alone.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The cases name a place rather than hold a widget pointer, because they are built before a window
// exists. Widget() turns the name into the widget of the window that is open at that moment.
enum class Where { List, FilterBox, MenuBar };

// One key sequence and the state it must leave behind. The start field comes last and has a
// default, so a case that begins in the list can leave it out of its braces.
struct MenuCase {
    const char* label;
    std::vector<Stroke> strokes;
    Where focus;               // who has the keyboard afterwards
    const char* highlighted;   // the menu bar's highlighted item, "" for none
    const char* filter;        // the filter box's text afterwards (it reads "xyz" before)
    Where start = Where::List; // who has the keyboard before
};

// GoogleTest finds this overload through the argument's namespace and prints the label in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.label;
}

// WindowTest is already a fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class MenuKeysTest : public WindowTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    // Sends a stroke to whichever widget has the keyboard, as the window system would.
    void Send(const Stroke& stroke) {
        // The target is looked up again for each stroke, since a stroke can move the focus. After
        // F10 the next key has to go to the menu bar and not to the list.
        QWidget* target = QApplication::focusWidget();
        // A failed ASSERT returns from Send alone, so the calling loop goes on to the next stroke.
        // It also requires Send to return void.
        ASSERT_NE(target, nullptr);
        // sendKeyEvent takes the text of the key from its caller, while keyClick works it out by
        // itself. For Qt::Key_M the difference to Key_A is 12, and 'a' + 12 gives "m". Other keys,
        // and letters with a modifier, carry no text.
        const QString text = stroke.key >= Qt::Key_A && stroke.key <= Qt::Key_Z && stroke.modifiers == Qt::NoModifier
                                 ? QString(QChar(stroke.key - Qt::Key_A + 'a'))
                                 : QString();
        switch (stroke.kind) {
        case Stroke::Click: QTest::keyClick(target, stroke.key, stroke.modifiers); break;
        case Stroke::Press: QTest::sendKeyEvent(QTest::Press, target, stroke.key, text, stroke.modifiers); break;
        case Stroke::Release: QTest::sendKeyEvent(QTest::Release, target, stroke.key, text, stroke.modifiers); break;
        }
    }

    QWidget* Widget(Where where) const {
        switch (where) {
        case Where::List: return m_list;
        case Where::FilterBox: return m_edit;
        case Where::MenuBar: return m_menu;
        }
        // Each enumerator returns inside the switch, so this line serves a value outside the
        // enumeration and gives the function a return on every path.
        return nullptr;
    }
};

// Under both Fusion (Linux desktops) and Windows Qt's menu bar has an Alt handling of its
// own, which must not answer the same keys a second time.
TEST_P(MenuKeysTest, ReachesTheMenuAndComesBack) {
    // The name is kept and not the style pointer, because setStyle deletes the style it replaces.
    // The style belongs to the whole application and would otherwise carry over into later tests.
    const QString original = QApplication::style()->name();
    for (const char* style : {"Fusion", "Windows"}) {
        SCOPED_TRACE(style);
        QApplication::setStyle(QString::fromLatin1(style));
        OpenWithPlayers();
        // A text that is neither empty nor a single letter tells the outcomes apart: "xyz" means
        // the filter was left alone, "" that it was emptied, and "m" that a new one was started.
        m_edit->setText(QStringLiteral("xyz"));
        Widget(GetParam().start)->setFocus();
        ASSERT_TRUE(Widget(GetParam().start)->hasFocus());
        for (const Stroke& stroke : GetParam().strokes) Send(stroke);
        EXPECT_EQ(QApplication::focusWidget(), Widget(GetParam().focus));
        const QAction* active = m_menu->activeAction();
        // No highlighted action becomes an empty string, which lets a case write "" for it and
        // avoids reading objectName through a null pointer.
        EXPECT_EQ(active != nullptr ? active->objectName().toStdString() : std::string(), GetParam().highlighted);
        EXPECT_EQ(m_edit->text().toStdString(), GetParam().filter);
        // The next style begins with a new window and a new server. The window goes first, while
        // the server it fetched from still exists.
        m_form.reset();
        m_server.reset();
    }
    QApplication::setStyle(original);
}

using S = Stroke;
// The expected items follow the order of the menu bar: refreshOrStopAction, exitAction, the count,
// friendsMenuItem. The count is disabled and is stepped over, so Right twice lands on
// friendsMenuItem and a third Right wraps to the start. Labels become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Window, MenuKeysTest,
    ::testing::Values(
        MenuCase{"F10", {{S::Click, Qt::Key_F10}}, Where::MenuBar, "refreshOrStopAction", "xyz"},
        MenuCase{"AltAlone",
                 {{S::Press, Qt::Key_Alt}, {S::Release, Qt::Key_Alt}},
                 Where::MenuBar,
                 "refreshOrStopAction",
                 "xyz"},
        MenuCase{"AltAloneCarryingItsModifier",
                 {{S::Press, Qt::Key_Alt, Qt::AltModifier}, {S::Release, Qt::Key_Alt, Qt::AltModifier}},
                 Where::MenuBar,
                 "refreshOrStopAction",
                 "xyz"},
        // From the filter box as from the list, and back to it.
        MenuCase{"AltAloneInFilterBox",
                 {{S::Press, Qt::Key_Alt}, {S::Release, Qt::Key_Alt}},
                 Where::MenuBar,
                 "refreshOrStopAction",
                 "xyz",
                 Where::FilterBox},
        MenuCase{"EscapeReturnsToFilterBox",
                 {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Escape}},
                 Where::FilterBox,
                 "",
                 "xyz",
                 Where::FilterBox},
        MenuCase{"AltWithAnotherKeyIsNoMenu",
                 {{S::Press, Qt::Key_Alt}, {S::Click, Qt::Key_F3, Qt::AltModifier}, {S::Release, Qt::Key_Alt}},
                 Where::List,
                 "",
                 "xyz"},
        MenuCase{"RightMovesToExit",
                 {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Right}},
                 Where::MenuBar,
                 "exitAction",
                 "xyz"},
        MenuCase{"RightPassesTheCount",
                 {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Right}, {S::Click, Qt::Key_Right}},
                 Where::MenuBar,
                 "friendsMenuItem",
                 "xyz"},
        MenuCase{
            "RightWraps",
            {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Right}, {S::Click, Qt::Key_Right}, {S::Click, Qt::Key_Right}},
            Where::MenuBar,
            "refreshOrStopAction",
            "xyz"},
        MenuCase{
            "LeftWraps", {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Left}}, Where::MenuBar, "friendsMenuItem", "xyz"},
        MenuCase{"EscapeReturnsAndKeepsFilter",
                 {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_Escape}},
                 Where::List,
                 "",
                 "xyz"},
        MenuCase{"F10AgainReturns", {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_F10}}, Where::List, "", "xyz"},
        MenuCase{"AltAgainReturns",
                 {{S::Click, Qt::Key_F10}, {S::Press, Qt::Key_Alt}, {S::Release, Qt::Key_Alt}},
                 Where::List,
                 "",
                 "xyz"},
        MenuCase{"LetterLeavesMenuAndStartsFilter",
                 {{S::Click, Qt::Key_F10}, {S::Click, Qt::Key_M}},
                 Where::FilterBox,
                 "",
                 "m"},
        MenuCase{"EscapeOutsideMenuStillEmptiesFilter", {{S::Click, Qt::Key_Escape}}, Where::FilterBox, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WindowTest, EnterOnTheMenuRunsTheHighlightedItem) {
    OpenWithPlayers();
    m_list->setFocus();
    // The spy must exist before the keys are sent, as it records only signals emitted after its
    // creation. The count of exactly one below also catches Return running the item twice.
    QSignalSpy refreshes(m_form->findChild<QAction*>(QStringLiteral("refreshOrStopAction")), &QAction::triggered);
    QTest::keyClick(m_list, Qt::Key_F10);
    QTest::keyClick(m_menu, Qt::Key_Return);
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_TRUE(m_list->hasFocus()) << "the keyboard goes back to the list";
    EXPECT_EQ(m_menu->activeAction(), nullptr);
}

TEST_F(WindowTest, ExitFromTheKeyboardAsksTheQuestion) {
    OpenWithPlayers();
    m_list->setFocus();
    QString question;
    // The question box is modal and holds the keyClick that opens it until it is answered, so the
    // answer has to be scheduled beforehand. The timer fires inside the box's own event loop. If
    // no box comes up, question stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    QTest::keyClick(m_list, Qt::Key_F10);
    QTest::keyClick(m_menu, Qt::Key_Right);
    QTest::keyClick(m_menu, Qt::Key_Return);
    EXPECT_EQ(question.toUtf8(), QByteArray("Уходишь?"));
    EXPECT_TRUE(m_form->isVisible());
}

// F5 keeps its meaning while the keyboard is on the menu bar.
TEST_F(WindowTest, F5OnTheMenuBarStillStartsAFetch) {
    // The script ends in Hold and not in Close, because the test polls for a connected state that
    // a finished fetch would already have left.
    m_server = std::make_unique<varkon::testsupport::TestServer>(std::vector<varkon::testsupport::ConnectionScript>{
        {true, {{"HTTP/1.0 200 OK\r\n\r\n"}}, varkon::testsupport::Ending::Hold}});
    Open(m_server->port());
    QTest::keyClick(m_list, Qt::Key_F10);
    ASSERT_TRUE(m_menu->hasFocus());
    QTest::keyClick(m_menu, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_form->fetchMachine().isConnected(); }, 5000));
}

// Whether the first cell of row shows the list's focus frame: its top edge, away from the
// text, holds pixels of the text's colour.
bool FrameDrawn(QAbstractItemView* list, int row) {
    // Both the grabbed picture and visualRect use the viewport's coordinates, so the cell's
    // rectangle can index the pixels without a shift.
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    // The background is sampled inside the same row, one pixel below its top edge, so the test
    // works for rows of either shade.
    const QColor background = image.pixelColor(cell.center().x(), cell.top() + 1);
    int marked = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        if (image.pixelColor(x, cell.top()) != background) ++marked;
    // A quarter of the width is enough, since a style may draw the frame dotted. In a cell 120
    // pixels wide, every second pixel marked gives 60, well over the 30 required.
    return marked >= cell.width() / 4;
}

struct IntoListCase {
    const char* label;
    Qt::Key key;
};

void PrintTo(const IntoListCase& c, std::ostream* out) {
    *out << c.label;
}

class IntoListTest : public WindowTest, public ::testing::WithParamInterface<IntoListCase> {};

TEST_P(IntoListTest, ShowsTheCurrentRow) {
    OpenWithPlayers();
    m_edit->setFocus();
    ASSERT_TRUE(m_edit->hasFocus());
    QTest::keyClick(m_edit, GetParam().key);
    ASSERT_TRUE(m_list->hasFocus());
    // Pending focus and paint events are handled before the viewport is grabbed.
    QApplication::processEvents();
    ASSERT_TRUE(m_list->currentIndex().isValid()) << "the list has a current row once it has the keyboard";
    const int row = m_list->currentIndex().row();
    EXPECT_EQ(row, 0);
    EXPECT_TRUE(FrameDrawn(m_list, row));
    // Row 1 exists because four players are loaded. Its lack of a frame shows that FrameDrawn does
    // not simply answer true for any row.
    EXPECT_FALSE(FrameDrawn(m_list, row + 1));
    EXPECT_EQ(m_edit->text(), QString()) << "the key is not typed into the filter";
    EXPECT_EQ(m_count->text(), QStringLiteral("4"));
}

// All three keys must end on row 0. Down and PageDown only carry the keyboard into the list here
// and do not move on by a row or a page as well.
INSTANTIATE_TEST_SUITE_P(Window, IntoListTest,
                         ::testing::Values(IntoListCase{"Tab", Qt::Key_Tab}, IntoListCase{"Down", Qt::Key_Down},
                                           IntoListCase{"PageDown", Qt::Key_PageDown}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WindowTest, FrameFollowsTheCurrentRowAndGoesWithTheFocus) {
    OpenWithPlayers();
    m_edit->setFocus();
    QTest::keyClick(m_edit, Qt::Key_Down);
    // The first Down goes to the filter box and enters the list at row 0. This second one is
    // handled by the list and moves to row 1.
    QTest::keyClick(m_list, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(m_list->currentIndex().row(), 1);
    EXPECT_FALSE(FrameDrawn(m_list, 0));
    EXPECT_TRUE(FrameDrawn(m_list, 1));
    m_edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(FrameDrawn(m_list, 1)) << "no frame while the list has no keyboard";
}

// Up and the other keys of the filter box stay the line edit's.
TEST_F(WindowTest, OtherKeysStayInTheFilterBox) {
    OpenWithPlayers();
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("ar"));
    // None of these keys changes text in a line edit, so "ar" must survive them, and the focus
    // check shows that none leads into the list as a plain Down does.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Home}) QTest::keyClick(m_edit, key);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(m_edit->text(), QStringLiteral("ar"));
    QTest::keyClick(m_edit, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(m_edit->hasFocus()) << "Shift+Down selects in the box";
}

} // namespace
