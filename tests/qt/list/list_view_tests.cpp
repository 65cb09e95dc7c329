// SPDX-License-Identifier: MIT
#include "core/list/column_widths.h"
#include "core/report/error_reporter.h"
#include "core/window/window_state.h"
#include "qt/list/player_list_model.h"
#include "qt/list/player_list_view.h"
#include "qt/list/row_shading.h"
#include "qt/text/qstring1251.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "small_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using varkon::list::PlayerListModel;
using varkon::players::AddPlayer;
using varkon::players::PlayerTable;
using varkon::reference::kSixPlayers;
using varkon::reference::Player;
using varkon::reference::TableOf;

// A text typed in the window, given as its Windows-1251 bytes, as the filter box holds it (UTF-8).
std::string Typed(std::string_view cp1251) {
    // QString::toStdString encodes as UTF-8, so the single byte DF comes out as the two bytes D0
    // AF.
    return varkon::text::FromCp1251(cp1251).toStdString();
}

// The window state the model shows, with nowhere for errors to go: the model is a view of it.
struct ShownState {
    // A sink that drops its messages. It exists because the window state is built with a reporter.
    class NoErrors : public varkon::report::ErrorReporter {
    public:
        void reportError(const std::string&) override {}
    } errors;
    // Must stay below errors: members are built in the order they are declared, and this one is
    // handed errors as it is built. On the way out it goes first, while errors still lives.
    varkon::window::WindowState state{errors};
};

// A model over a window state of its own, watched by Qt's model tester (failures are fatal) for as long as it lives.
class WatchedModel : private ShownState, public PlayerListModel {
public:
    // ShownState is the first base on purpose: bases are built in order, so state is complete by
    // the time PlayerListModel receives it. With the bases swapped, the model would be given an
    // object that has not been built yet.
    WatchedModel() : PlayerListModel(state) {}
    // Delegating runs the whole default constructor first, member initialisers included, so
    // m_tester is already watching when the table goes in and that first reset is checked too.
    explicit WatchedModel(PlayerTable stats) : WatchedModel() { setTable(std::move(stats)); }

    // A new table, shown under the filter in page order.
    void setTable(PlayerTable&& stats) { state.showTable(std::move(stats)); }
    // The rows for a filter typed as these Windows-1251 bytes, sorted by sortColumn (-1: page order).
    void fillList(std::string_view typed, int sortColumn) {
        // The sort column is set before the filter text, so the rows built for the new filter come
        // out in the order asked for.
        state.sortBy(sortColumn);
        state.setFilterText(Typed(typed));
    }
    // A header click.
    void sortRows(int column) { state.sortBy(column); }
    // This is the whole table behind the rows, whatever the filter: six players even when two are
    // shown.
    const PlayerTable& table() const { return state.rows().table(); }

private:
    // As a member it is built after both bases, when the model can already answer questions, and
    // is destroyed before them. Fatal mode stops the run at the first broken model rule, so a test
    // needs no checks of its own for that.
    QAbstractItemModelTester m_tester{this, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Collects one column from top to bottom for comparing in a single EXPECT_EQ, which checks the
// order and the number of rows together.
std::vector<std::string> Column(const PlayerListModel& model, int column) {
    std::vector<std::string> texts;
    // cellText gives Windows-1251 bytes, unlike data(), which gives a QString. Expected Cyrillic
    // texts are therefore written as code-page bytes.
    for (int row = 0; row < model.rowCount(); ++row) texts.emplace_back(model.cellText(row, column));
    return texts;
}

// Counts the signals of two refills. Row by row signals would make an attached view update itself
// many times over for one change of the filter.
TEST(PlayerListModelTest, RefillIsOneReset) {
    WatchedModel model(TableOf(kSixPlayers));
    // The spies are created after the table has been set, so the reset from filling the model at
    // construction is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    model.fillList("", 0);
    model.fillList("ar", 0);
    // One for each fillList. The sortBy call inside fillList must not add a reset of its own.
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(removals.count(), 0);
}

TEST(PlayerListModelTest, NewTableIsOneResetUnderTheFilter) {
    WatchedModel model;
    EXPECT_EQ(model.rowCount(), 0) << "a new model shows nothing";
    // The filter and the sort column are set while there is no table yet; the filter has to wait
    // for the table and apply to it. Capital letters also show that case is ignored, since "AR"
    // has to find "Mark".
    model.fillList("AR", 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setTable(TableOf(kSixPlayers));
    EXPECT_EQ(resets.count(), 1);
    // Sorted by name, ARTHUR would come first. Mark leading shows that a new table drops the sort
    // column set above but keeps the filter.
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"Mark", "ARTHUR"})) << "page order";
    // The filter narrows the rows and leaves the table itself at its full size.
    EXPECT_EQ(model.table().size(), kSixPlayers.size());
}

// A listener on modelAboutToBeReset (a view, an accessibility client) still reads the old
// rows whole; the new table is taken only after the reset has begun.
TEST(PlayerListModelTest, OldRowsStayReadableWhenTheResetBegins) {
    // Checks the order of steps inside a reset: announce it, then change the data. Taking the
    // table first would let a listener read new players through old row numbers.
    WatchedModel model(TableOf(kSixPlayers));
    model.fillList("ar", -1);
    std::vector<std::string> seen;
    // The lambda runs during the signal, before setTable goes on, so seen records what the model
    // answers at that very moment.
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < 5; ++column)
                seen.push_back(model.data(model.index(row, column)).toString().toStdString());
    });
    // Only "Lazarus" contains "ar", so the new rows differ from the old ones in both number and
    // text, and a table taken too early would show up in seen.
    model.setTable(TableOf({{"Lazarus", 1, 1, 1, ""}, {"x", 1, 1, 1, ""}}));
    // Two rows of five columns make ten texts. The last one is empty because ARTHUR has no guild.
    EXPECT_EQ(seen, (std::vector<std::string>{"Mark", "5", "1", "10", "Guards", "ARTHUR", "-3", "2", "30", ""}));
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"Lazarus"})) << "the new table under the filter";
}

// Follows one edited name through a sort and then a refill: the sort has to use the edited text,
// the refill has to bring back the text of the table.
TEST(PlayerListModelTest, CaptionEditCountsInSortsAndIsLostOnRefill) {
    WatchedModel model(TableOf({{"alpha", 0, 0, 0, ""}, {"beta", 0, 0, 0, ""}, {"gamma", 0, 0, 0, ""}}));
    model.fillList("", -1);
    // No role is given, so setData uses its default, Qt::EditRole.
    ASSERT_TRUE(model.setData(model.index(0, 0), QString::fromUtf8("\xD0\xAF\xD1\x88\xD0\xB0"))); // "Яша"
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("99"))) << "only the caption is editable";
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("\xD0\xAF\xD1\x88\xD0\xB0"));
    model.sortRows(0);
    // The edited row, first before the sort, goes last: its first byte is DF, above every Latin
    // letter. The text is back in Windows-1251 here, though it was set from UTF-8.
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"beta", "gamma", "\xDF\xF8\xE0"}));
    // The filter text is the same empty one as before, yet the rows must be built again from the
    // table, which still holds "alpha".
    model.fillList("", 0);
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

// A view keeps its selection and current row as persistent indexes, so sorting has to move them
// along with their players. A reset would make them invalid instead.
TEST(PlayerListModelTest, SortKeepsPersistentIndexOnSamePlayer) {
    WatchedModel model(TableOf({{"c", 1, 0, 0, ""}, {"a", 2, 0, 0, ""}, {"b", 3, 0, 0, ""}}));
    model.fillList("", -1);
    const QPersistentModelIndex selected(model.index(0, 0));
    model.sortRows(0);
    ASSERT_TRUE(selected.isValid());
    // Player "c" starts in row 0; sorted, the order is a, b, c, which puts it in row 2.
    EXPECT_EQ(selected.row(), 2);
    EXPECT_EQ(model.cellText(selected.row(), 0), "c");
}

TEST(PlayerListModelTest, ShowsDecodedTextsAndHeaders) {
    // The name and the guild are given as Windows-1251 bytes; the model has to decode both for
    // display. The negative number shows that the sign survives the conversion to text.
    WatchedModel model(TableOf({{"\xC2\xE0\xF0\xF5\xE0\xED", -7, 0, 0, "\xC3\xE8\xEB\xFC\xE4\xE8\xFF"}}));
    model.fillList("", -1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("Вархан"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("-7"));
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), QString::fromUtf8("Гильдия"));
    const QStringList headers = {QString::fromUtf8("Имя"), QString::fromUtf8("Карма"), QString::fromUtf8("Убийства"),
                                 QString::fromUtf8("Известность"), QString::fromUtf8("Гильдия")};
    // Fixes the order of the columns: name, karma, kills, fame, guild. Other tests address the
    // columns by these numbers.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
}

// Rows are counted from 0, so the first row is white. The large numbers show that the shade
// depends on whether the row is odd and on nothing else.
TEST(RowShadingTest, OddRowsLightGreyEvenRowsWhite) {
    const QColor odd(0xF9, 0xF9, 0xF9);
    const QColor white(0xFF, 0xFF, 0xFF);
    for (int row : {0, 2, 100, 1000000}) EXPECT_EQ(varkon::list::RowBackground(row), white) << row;
    for (int row : {1, 3, 101, 999999}) EXPECT_EQ(varkon::list::RowBackground(row), odd) << row;
}

// A client width in pixels and the five widths it has to give, first column first.
struct WidthCase {
    int clientWidth;
    std::array<int, 5> widths;
};

// For 642, each column gets 642 / 5 = 128 and the first takes the remaining 2, making 130. For 9
// the share is 1 and the remainder 4, making 5. For 4 the share is 0, so the first column takes
// everything. A negative width has to give zeros, where bare division of -5 would give -1 for each
// column.
TEST(ColumnWidthsTest, EqualSharesRemainderToFirst) {
    const WidthCase cases[] = {
        {642, {130, 128, 128, 128, 128}},
        {500, {100, 100, 100, 100, 100}},
        {4, {4, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0}},
        {-5, {0, 0, 0, 0, 0}},
        {9, {5, 1, 1, 1, 1}},
    };
    for (const WidthCase& c : cases) EXPECT_EQ(varkon::list::ColumnWidths(c.clientWidth), c.widths) << c.clientWidth;
}

// A shown view over four players, for tests that measure sections or read pixels.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.resize(400, 300);
        m_view.setModel(&m_model);
        m_view.show();
        // Showing and resizing reach the view as events. Until they have run, the viewport and the
        // sections need not have their final sizes.
        QApplication::processEvents();
    }

    // Reads the background of a row in column 3, close to the right edge of the cell. The row must
    // be on screen. visualRect speaks in viewport coordinates and the picture is taken of the
    // viewport, so the point needs no conversion at a device pixel ratio of 1.
    QColor PixelOfRow(int row) {
        const QImage image = m_view.viewport()->grab().toImage();
        const QRect cell = m_view.visualRect(m_model.index(row, 3));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    }

    // The names are out of order so that a sort moves rows: "a" goes from row 1 to row 0, which
    // changes its shade. The model is declared before the view and so outlives it.
    WatchedModel m_model{TableOf({{"c", 1, 0, 0, ""}, {"a", 2, 0, 0, ""}, {"b", 3, 0, 0, ""}, {"d", 4, 0, 0, ""}})};
    varkon::list::PlayerListView m_view;
};

TEST_F(ListViewTest, ColumnsShareWidthOnResizeNotOnRefill) {
    // Computes the shares from the viewport width at the moment of the call, so the same check
    // serves after each resize.
    const auto expect = [this] {
        const auto widths = varkon::list::ColumnWidths(m_view.viewport()->width());
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(m_view.horizontalHeader()->sectionSize(column), widths[static_cast<std::size_t>(column)])
                << column;
    };
    expect();
    m_view.resize(653, 300);
    QApplication::processEvents();
    expect();
    // Stands in for a drag by the user. It makes column 2 differ from its equal share, so that a
    // redistribution can be told from no change.
    m_view.horizontalHeader()->resizeSection(2, 40);
    m_model.fillList("", -1);
    QApplication::processEvents();
    EXPECT_EQ(m_view.horizontalHeader()->sectionSize(2), 40) << "a refill keeps a width dragged by hand";
    // A new client width does override the dragged one, and all five columns share it equally
    // again.
    m_view.resize(600, 300);
    QApplication::processEvents();
    expect();
}

// How many players the list gets and whether a vertical scroll bar has to appear for them.
struct ClientWidthCase {
    const char* label;
    int players;
    bool verticalBar;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of the struct. Without it, a failure would print the raw bytes of the case.
void PrintTo(const ClientWidthCase& c, std::ostream* out) {
    *out << c.label;
}

class ClientWidthTest : public ::testing::TestWithParam<ClientWidthCase> {};

// Each column's share of the client width and no horizontal scroll bar.
void ExpectColumnsFillClient(const varkon::list::PlayerListView& view) {
    // The shares are worked out here rather than taken from ColumnWidths, so the two do not share
    // a mistake. A client of 401 pixels gives 80 for each column and 81 for the first.
    const int client = view.viewport()->width();
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(view.horizontalHeader()->sectionSize(column), client / 5 + (column == 0 ? client % 5 : 0)) << column;
    // The widths add up to the client width exactly; one pixel more would call for a horizontal
    // bar.
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

// The client width is what the columns share: a vertical scroll bar that comes or goes with a
// refill changes it, and the columns follow; a refill that leaves it alone keeps the widths.
TEST_P(ClientWidthTest, ColumnsFollowTheClientWidth) {
    // Runs three stages on one view: empty, filled with the players of the case, then emptied by
    // the filter. After each stage the columns must be shared anew if the client width changed,
    // and left alone if it did not.
    PlayerTable stats;
    for (int i = 0; i < GetParam().players; ++i)
        AddPlayer(stats, std::string("p").append(std::to_string(i)), i, i, i, "");
    WatchedModel model;
    varkon::list::PlayerListView view;
    view.setModel(&model);
    view.resize(403, 200);
    view.show();
    QApplication::processEvents();
    // The width between the frame lines, without any scroll bar. Later stages are measured against
    // it, which is why the next line stops the test if the empty list does not have it.
    const int fullClient = view.width() - 2 * view.frameWidth();
    ASSERT_EQ(view.viewport()->width(), fullClient);
    ExpectColumnsFillClient(view);

    // Dragged before the table arrives: 40 is far from the share of about 80, so the widths
    // afterwards tell whether the columns were shared out again.
    view.horizontalHeader()->resizeSection(2, 40);
    model.setTable(std::move(stats));
    QApplication::processEvents();
    ASSERT_EQ(view.verticalScrollBar()->isVisible(), GetParam().verticalBar);
    if (GetParam().verticalBar) {
        // The bar takes its width from the viewport, and the columns have to shrink by the same
        // amount in total.
        EXPECT_EQ(view.viewport()->width(), fullClient - view.verticalScrollBar()->width());
        ExpectColumnsFillClient(view);
    } else {
        EXPECT_EQ(view.horizontalHeader()->sectionSize(2), 40) << "the same client width keeps a dragged width";
    }

    // No name made of "p" and a number contains "zzz", so the list becomes empty. With many
    // players the bar goes and the client grows back; with few, nothing about the width changes.
    model.fillList("zzz", -1);
    QApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.viewport()->width(), fullClient);
    if (GetParam().verticalBar)
        ExpectColumnsFillClient(view);
    else
        EXPECT_EQ(view.horizontalHeader()->sectionSize(2), 40) << "the same client width keeps a dragged width";
}

// Three rows fit in a height of 200 and two hundred do not. The label becomes part of the test's
// name, so it has to be unique and made of letters and digits. The same holds for the labels of
// the other suites here.
INSTANTIATE_TEST_SUITE_P(ListView, ClientWidthTest,
                         ::testing::Values(ClientWidthCase{"FewRowsNoScrollBar", 3, false},
                                           ClientWidthCase{"ManyRowsVerticalScrollBar", 200, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The view's type-ahead finds rows by the window state's rule, Windows-1251 lower-casing, not by Qt's case folding:
// a Cyrillic capital is found by its small letter, and "μ", which Qt folds together with the "µ" of a name,
// finds nothing, as no name of the page can hold a character outside the code page.
TEST(PlayerListViewTypeAhead, FindsRowsByTheWindowStatesRule) {
    // The byte B5 is the micro sign in Windows-1251, and the last name is "ВОРОН" in capitals.
    WatchedModel model(
        TableOf({{"Mark", 0, 0, 0, ""}, {"\xB5site", 0, 0, 0, ""}, {"\xC2\xCE\xD0\xCE\xCD", 0, 0, 0, ""}}));
    model.fillList("", -1);
    varkon::list::PlayerListView view;
    view.setModel(&model);
    // Puts the search at a known starting row, so that a match in row 2 means the current row has
    // moved.
    view.setCurrentIndex(model.index(0, 0));
    view.keyboardSearch(QString::fromUtf8("во"));
    EXPECT_EQ(view.currentIndex().row(), 2);
    // An empty string ends the search so far. Type-ahead joins strings that follow each other
    // quickly, so the wait after it, 50 ms longer than Qt's interval, makes sure the next letter
    // starts afresh instead of being added to "во".
    view.keyboardSearch({});
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    view.setCurrentIndex(model.index(0, 0));
    // This is the Greek letter, U+03BC, while the name begins with the micro sign, U+00B5. They
    // look alike but are two characters.
    view.keyboardSearch(QString::fromUtf8("\u03BC"));
    EXPECT_EQ(view.currentIndex().row(), 0) << "a character outside the code page matches no name";
    // Proves that the check above can fail: under Qt's case-insensitive comparison the Greek
    // letter does match the name, so staying on row 0 comes from the other rule.
    ASSERT_TRUE(QString::fromUtf8("\u00B5site").startsWith(QString::fromUtf8("\u03BC"), Qt::CaseInsensitive))
        << "Qt's own rule would have found it";
}

// The shade belongs to the position on screen and not to the player, so the stripes must look the
// same before and after a sort.
TEST_F(ListViewTest, ShadingFromPixelsFollowsSortOrder) {
    m_model.fillList("", -1);
    QApplication::processEvents();
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor grey(0xF9, 0xF9, 0xF9);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(PixelOfRow(row), row % 2 ? grey : white) << row;
    ASSERT_EQ(m_model.cellText(0, 0), "c");
    // The order becomes a, b, c, d. Had the shades moved with the players, "a" would bring its
    // grey from row 1 to row 0.
    m_model.sortRows(0);
    QApplication::processEvents();
    EXPECT_EQ(m_model.cellText(2, 0), "c");
    for (int row = 0; row < 4; ++row) EXPECT_EQ(PixelOfRow(row), row % 2 ? grey : white) << row;
}

// The selection model holds the whole row, while the paint shows it in the first column alone and
// only while the view has focus. The test compares pixels for both states.
TEST_F(ListViewTest, SelectionOnlyInFirstColumnAndHiddenWithoutFocus) {
    m_model.fillList("", -1);
    // Taken from the Active group, which applies while the window is active; hence the activation
    // in the loop below.
    const QColor highlight = m_view.palette().color(QPalette::Active, QPalette::Highlight);
    // One odd and one even row, so the unselected cells are checked against both shades.
    for (int row : {1, 2}) {
        const QColor shade = row % 2 ? QColor(0xF9, 0xF9, 0xF9) : QColor(0xFF, 0xFF, 0xFF);
        QApplication::setActiveWindow(&m_view);
        m_view.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(m_view.hasFocus());
        // The current cell is in column 2, which must still be painted in the plain shade of its
        // row, like the other columns after the first.
        m_view.setCurrentIndex(m_model.index(row, 2));
        QApplication::processEvents();
        // The selection covers the row, so the plain cells checked below are a matter of painting
        // and not of what is selected.
        ASSERT_TRUE(m_view.selectionModel()->isRowSelected(row, {}));
        const QRect first = m_view.visualRect(m_model.index(row, 0));
        const QImage focused = m_view.viewport()->grab().toImage();
        EXPECT_EQ(focused.pixelColor(first.right() - 3, first.center().y()), highlight) << row;
        for (int column = 1; column < 5; ++column) {
            const QRect cell = m_view.visualRect(m_model.index(row, column));
            EXPECT_EQ(focused.pixelColor(cell.right() - 3, cell.center().y()), shade) << row << ":" << column;
        }
        m_view.clearFocus();
        QApplication::processEvents();
        const QImage unfocused = m_view.viewport()->grab().toImage();
        // The rectangle from before still holds, as losing focus does not scroll the list.
        EXPECT_EQ(unfocused.pixelColor(first.right() - 3, first.center().y()), shade) << row;
        const QRect last = m_view.visualRect(m_model.index(row, 4));
        EXPECT_EQ(unfocused.pixelColor(last.right() - 3, last.center().y()), shade) << row;
    }
}

// A list of a hundred players, four hundred pixels by three hundred.
constexpr int kRowsOfGeometry = 100;

// A shown list longer than its window, shared by the tests of scrolling, keys, clicks and row
// functions.
class ListGeometryTest : public ::testing::Test {
protected:
    // The same number as the constant outside the class. Parameter lists stand outside the
    // fixture, where this protected member cannot be reached, so they use the other name.
    static constexpr int kRows = kRowsOfGeometry;

    void SetUp() override {
        std::vector<Player> players;
        for (int i = 0; i < kRows; ++i) {
            // Players are named p0 to p99 and their numbers equal their row in page order.
            Player player{"p", i, i, i, ""};
            player.name += std::to_string(i);
            players.push_back(player);
        }
        m_model.setTable(TableOf(players));
        m_view.resize(400, 300);
        m_view.setModel(&m_model);
        m_view.show();
        QApplication::processEvents();
    }

    // Rows that fit whole on screen.
    int Page() const { return m_view.viewport()->height() / m_view.visualRect(m_model.index(0, 0)).height(); }

    // Whether the whole of a cell is on screen.
    bool Shown(const QModelIndex& index) const { return m_view.viewport()->rect().contains(m_view.visualRect(index)); }

    WatchedModel m_model;
    varkon::list::PlayerListView m_view;
};

// Wherever the list is scrolled, every cell on screen is found where it is drawn, the rows on screen follow one
// another from the top row, and the last row can be scrolled to the bottom.
TEST_F(ListGeometryTest, CellsAreFoundWhereTheyAreDrawn) {
    // Page divides the viewport height by the height of a row and rounds down. A list showing
    // hardly any rows would make the checks below say little.
    ASSERT_GT(Page(), 2);
    for (const int top : {0, 1, 37, kRows - 1}) {
        SCOPED_TRACE("scrolled to row " + std::to_string(top));
        m_view.scrollTo(m_model.index(top, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        // The last rows cannot reach the top, because the list stops once its last row is at the
        // bottom. With a page of 9 rows, asking for row 99 leaves row 91 on top.
        const int firstShown = std::min(top, kRows - Page());
        EXPECT_EQ(m_view.indexAt(QPoint(1, 1)), m_model.index(firstShown, 0));
        int cellsShown = 0;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < 5; ++column) {
                const QModelIndex index = m_model.index(row, column);
                const QRect cell = m_view.visualRect(index);
                // Cells wholly outside the viewport are skipped. A row cut off by the bottom edge
                // still counts and has to be found at its centre.
                if (!m_view.viewport()->rect().intersects(cell)) continue;
                EXPECT_GE(row, firstShown);
                // Tops are exact multiples of the row height, counted from the top row, so the
                // list scrolls by whole rows and the top row is never cut.
                EXPECT_EQ(cell.top(), (row - firstShown) * cell.height()) << row;
                EXPECT_EQ(m_view.indexAt(cell.center()), index) << row << ":" << column;
                ++cellsShown;
            }
        }
        // Keeps the loop honest: if no cell were on screen, every check inside would be skipped
        // and the test would pass without having looked at anything.
        EXPECT_GE(cellsShown, Page() * 5);
    }
    // The last round of the loop left the list at its end.
    EXPECT_TRUE(Shown(m_model.index(kRows - 1, 4))) << "the last row fits whole at the bottom";
}

// Nothing lies over the column captions or the rows: the corner where a row header would meet them stays hidden.
TEST_F(ListGeometryTest, CaptionsAndRowsAreUncovered) {
    QHeaderView* const header = m_view.horizontalHeader();
    // childAt expects coordinates of the view, which is what geometry() of a direct child gives.
    // Four pixels in from the corner is where a row header's corner would lie if it were shown.
    QWidget* const atFirstCaption = m_view.childAt(header->geometry().topLeft() + QPoint(4, 4));
    ASSERT_NE(atFirstCaption, nullptr);
    // The widget found may be the header itself or one inside it, such as its viewport; both mean
    // that nothing else lies on top.
    EXPECT_TRUE(atFirstCaption == header || header->isAncestorOf(atFirstCaption));
    const QPoint firstCell = m_view.viewport()->geometry().topLeft() + QPoint(4, 4);
    EXPECT_EQ(m_view.childAt(firstCell), m_view.viewport());
}

// One key press: where it starts, what is pressed and which cell has to be current afterwards.
struct KeyCase {
    const char* label;
    int startRow;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The row the key moves to: row + pages * the rows that fit on screen.
    int row;
    // The page size depends on the font and style, so it is counted in pages rather than rows.
    // Page Up from row 60 has row 60 and pages -1, which gives row 51 for a page of 9.
    int pages;
    // The column expected after the key. Each case starts in column 1.
    int column;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.label;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class ListKeyTest : public ListGeometryTest, public ::testing::WithParamInterface<KeyCase> {};

// A key moves the current row as in a table and scrolls it into view, selected.
TEST_P(ListKeyTest, MovesTheCurrentRowIntoView) {
    const KeyCase& c = GetParam();
    m_view.setFocus();
    m_view.setCurrentIndex(m_model.index(c.startRow, 1));
    QTest::keyClick(&m_view, c.key, c.modifiers);
    QApplication::processEvents();
    const QModelIndex current = m_view.currentIndex();
    EXPECT_EQ(current.row(), c.row + c.pages * Page());
    EXPECT_EQ(current.column(), c.column);
    // Checked on the first cell of the row, since it is the row that has to be visible.
    EXPECT_TRUE(Shown(m_model.index(current.row(), 0)));
    EXPECT_TRUE(m_view.selectionModel()->isRowSelected(current.row(), {}));
}

// With Ctrl, Home and End go to the first and last cell of the whole list; End alone goes to the
// last column of its row. At either end of the list the arrow keys leave the current row as it is.
INSTANTIATE_TEST_SUITE_P(
    ListView, ListKeyTest,
    ::testing::Values(KeyCase{"DownOne", 5, Qt::Key_Down, Qt::NoModifier, 6, 0, 1},
                      KeyCase{"UpAtTheTopStays", 0, Qt::Key_Up, Qt::NoModifier, 0, 0, 1},
                      KeyCase{"DownAtTheBottomStays", 99, Qt::Key_Down, Qt::NoModifier, 99, 0, 1},
                      KeyCase{"PageDown", 0, Qt::Key_PageDown, Qt::NoModifier, 0, 1, 1},
                      KeyCase{"PageUp", 60, Qt::Key_PageUp, Qt::NoModifier, 60, -1, 1},
                      KeyCase{"CtrlEndToTheLastRow", 3, Qt::Key_End, Qt::ControlModifier, 99, 0, 4},
                      KeyCase{"CtrlHomeToTheFirstRow", 70, Qt::Key_Home, Qt::ControlModifier, 0, 0, 0},
                      KeyCase{"EndStaysOnTheRow", 7, Qt::Key_End, Qt::NoModifier, 7, 0, 4}),
    [](const auto& info) { return std::string(info.param.label); });

// A click selects the row under the mouse, wherever the list is scrolled.
TEST_F(ListGeometryTest, AClickSelectsTheRowUnderIt) {
    // Each pair is a row to scroll to and the position on screen to click. The last pair asks for
    // a top row that the list cannot scroll to, so the click lands on the second row of the final
    // page.
    for (const auto& [top, onScreen] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{40, 2}, std::pair{kRows - 1, 1}}) {
        m_view.scrollTo(m_model.index(top, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const int row = std::min(top, kRows - Page()) + onScreen;
        const int rowHeight = m_view.visualRect(m_model.index(0, 0)).height();
        // The click goes to the viewport because its position is given in viewport coordinates.
        // Half a row height past the row's top edge hits its middle: for position 2 and a height
        // of 20 that is y = 50.
        QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {},
                          QPoint(m_view.viewport()->width() / 2, onScreen * rowHeight + rowHeight / 2));
        EXPECT_EQ(m_view.currentIndex().row(), row) << top << "+" << onScreen;
        EXPECT_TRUE(m_view.selectionModel()->isRowSelected(row, {})) << top << "+" << onScreen;
    }
}

// Where a row is, asked of the view's own row functions, wherever the list is scrolled: the row under a point on
// screen, its top edge and its height agree with where the cells are drawn and found.
struct RowPlaceCase {
    const char* label;
    int top;         // the row scrolled to the top
    int rowOnScreen; // which row on screen, from the top
    int pixel;       // the pixel within that row: 0 its top edge, -1 its bottom edge, else from the top
};

void PrintTo(const RowPlaceCase& c, std::ostream* out) {
    *out << c.label;
}

// Each case scrolls the list, picks one pixel of one row on screen and asks several functions
// about it, which must all agree.
class RowPlaceTest : public ListGeometryTest, public ::testing::WithParamInterface<RowPlaceCase> {};

TEST_P(RowPlaceTest, RowFunctionsTellWhereTheRowIs) {
    const RowPlaceCase& c = GetParam();
    m_view.scrollTo(m_model.index(c.top, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const int height = m_view.rowHeight();
    // Everything below is a multiple of the height; with 0, many of the checks would compare 0
    // with 0.
    ASSERT_GT(height, 0);
    const int row = std::min(c.top, kRows - Page()) + c.rowOnScreen;
    // For the fifth row's bottom edge and a height of 20, y = 4 * 20 + 19 = 99, the last pixel
    // before the sixth row begins.
    const int y = c.rowOnScreen * height + (c.pixel < 0 ? height - 1 : c.pixel);
    EXPECT_EQ(m_view.rowAt(y), row);
    EXPECT_EQ(m_view.indexAt(QPoint(5, y)).row(), row);
    EXPECT_EQ(m_view.rowViewportPosition(row), c.rowOnScreen * height);
    EXPECT_EQ(m_view.visualRect(m_model.index(row, 2)).top(), c.rowOnScreen * height);
    EXPECT_EQ(m_view.visualRect(m_model.index(row, 2)).height(), height);
    EXPECT_EQ(m_view.sizeHintForRow(row), height);
    // The last row has no row after it to measure against.
    if (row + 1 < kRows) {
        EXPECT_EQ(m_view.rowViewportPosition(row + 1) - m_view.rowViewportPosition(row), height) << "rows follow";
    }
}

INSTANTIATE_TEST_SUITE_P(ListView, RowPlaceTest,
                         ::testing::Values(RowPlaceCase{"FirstRowTopEdge", 0, 0, 0},
                                           RowPlaceCase{"FirstRowBottomEdge", 0, 0, -1},
                                           RowPlaceCase{"ThirdRowMiddle", 0, 2, 7},
                                           RowPlaceCase{"ScrolledRowTopEdge", 37, 0, 0},
                                           RowPlaceCase{"ScrolledFifthRowBottomEdge", 37, 4, -1},
                                           RowPlaceCase{"ScrolledToTheEndLastRow", kRowsOfGeometry - 1, 1, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

// Places where no row is: the row functions say so instead of naming a row.
struct NoRowCase {
    const char* label;
    int rows; // in a list of this many rows, unscrolled
    int y;    // a viewport y, in rows from the top
    int pixel;
    int expected; // the row there, -1 for none
};

void PrintTo(const NoRowCase& c, std::ostream* out) {
    *out << c.label;
}

// Uses a list of its own for each case, because the number of rows differs between cases.
class NoRowTest : public ::testing::TestWithParam<NoRowCase> {};

TEST_P(NoRowTest, RowAtAnswersOnlyForRowsThereAre) {
    const NoRowCase& c = GetParam();
    PlayerTable stats;
    for (int i = 0; i < c.rows; ++i) AddPlayer(stats, std::string("p").append(std::to_string(i)), i, i, i, "");
    WatchedModel model(std::move(stats));
    varkon::list::PlayerListView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    // With three rows of height 20, y = 3 * 20 - 1 = 59 is the last pixel of row 2 and y = 60 is
    // already below the list. For the case above the first row, y is -1.
    const int y = c.y * view.rowHeight() + c.pixel;
    EXPECT_EQ(view.rowAt(y), c.expected);
    // An invalid QModelIndex has row -1, so the same expected number serves for both functions.
    EXPECT_EQ(view.indexAt(QPoint(5, y)).row(), c.expected);
    // Rows count from 0, so c.rows is the first number past the end. In the empty list that is row
    // 0 itself.
    EXPECT_EQ(view.rowViewportPosition(c.rows), -1) << "no row after the last";
    EXPECT_EQ(view.rowViewportPosition(-1), -1);
    EXPECT_EQ(view.sizeHintForRow(c.rows), -1);
}

INSTANTIATE_TEST_SUITE_P(
    ListView, NoRowTest,
    ::testing::Values(NoRowCase{"LastRowTopEdge", 3, 2, 0, 2}, NoRowCase{"LastRowBottomEdge", 3, 3, -1, 2},
                      NoRowCase{"BelowTheLastRow", 3, 3, 0, -1}, NoRowCase{"FarBelowTheLastRow", 3, 10, 5, -1},
                      NoRowCase{"AboveTheFirstRow", 3, 0, -1, -1}, NoRowCase{"EmptyList", 0, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.label); });

// selectRow makes a row of the model the current and only selected one, on screen; any other number changes nothing.
struct SelectRowCase {
    const char* label;
    std::vector<int> selected; // the rows given to selectRow in turn
    int row;                   // the row current and selected after them
};

void PrintTo(const SelectRowCase& c, std::ostream* out) {
    *out << c.label;
}

class SelectRowTest : public ListGeometryTest, public ::testing::WithParamInterface<SelectRowCase> {};

// Starts from row 1, column 3, a place that no case ends on, so a call that did nothing at all
// would be noticed.
TEST_P(SelectRowTest, SelectsOneRowOfTheModel) {
    m_view.setCurrentIndex(m_model.index(1, 3));
    for (const int row : GetParam().selected) m_view.selectRow(row);
    QApplication::processEvents();
    const int row = GetParam().row;
    EXPECT_EQ(m_view.currentIndex().row(), row);
    EXPECT_EQ(m_view.currentIndex().column(), 3) << "the current column stays";
    // selectedRows gives one index in column 0 for each fully selected row. A list of exactly one
    // also shows that earlier selections are gone.
    EXPECT_EQ(m_view.selectionModel()->selectedRows(), (QModelIndexList{m_model.index(row, 0)}));
    EXPECT_TRUE(Shown(m_model.index(row, 0)));
}

// The cases with a number out of range first select row 8. Staying on 8 shows that the second call
// changed nothing, neither clearing the selection nor moving to the nearest row.
INSTANTIATE_TEST_SUITE_P(ListView, SelectRowTest,
                         ::testing::Values(SelectRowCase{"ARowOnScreen", {4}, 4},
                                           SelectRowCase{"ARowFarDownIsScrolledTo", {70}, 70},
                                           SelectRowCase{"TheLastRow", {kRowsOfGeometry - 1}, kRowsOfGeometry - 1},
                                           SelectRowCase{"TheSecondReplacesTheFirst", {70, 6}, 6},
                                           SelectRowCase{"PastTheLastRowChangesNothing", {8, kRowsOfGeometry}, 8},
                                           SelectRowCase{"NegativeChangesNothing", {8, -1}, 8}),
                         [](const auto& info) { return std::string(info.param.label); });

// A model that inserts or removes rows instead of resetting: the scroll range follows at once, so that the last
// row can always be scrolled to the bottom and no further.
struct RowChangeCase {
    const char* label;
    int rows;           // rows at first
    bool scrolledToEnd; // the list scrolled to its last row first
    int insertAt;       // rows inserted before this row (-1: none)
    int inserted;       // how many
    int removeAt;       // rows removed from this row on (-1: none)
    int removed;        // how many
};

void PrintTo(const RowChangeCase& c, std::ostream* out) {
    *out << c.label;
}

// Works with a QStandardItemModel, since PlayerListModel announces a refill as a reset and would
// not send the signals for inserted and removed rows.
class RowChangeTest : public ::testing::TestWithParam<RowChangeCase> {};

// The items are created with new and have no owner until the list is given to appendRow or
// insertRow; from then on the model deletes them.
QList<QStandardItem*> RowOfItems(int number) {
    QList<QStandardItem*> row;
    for (int column = 0; column < 5; ++column) row.append(new QStandardItem(QString::number(number)));
    return row;
}

TEST_P(RowChangeTest, ScrollRangeFollowsInsertedAndRemovedRows) {
    const RowChangeCase& c = GetParam();
    QStandardItemModel model(0, 5);
    for (int row = 0; row < c.rows; ++row) model.appendRow(RowOfItems(row));
    varkon::list::PlayerListView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    if (c.scrolledToEnd) view.scrollToBottom();

    // Rows go in one call at a time at the same place, so the view is told of each one separately
    // and later rows end up above earlier ones.
    if (c.insertAt >= 0)
        for (int i = 0; i < c.inserted; ++i) model.insertRow(c.insertAt, RowOfItems(1000 + i));
    if (c.removeAt >= 0) model.removeRows(c.removeAt, c.removed);
    // Starting with 200 rows and removing 195 leaves 5. The assertion below makes sure the model
    // agrees before the view is judged by this number.
    const int rows = c.rows + (c.insertAt >= 0 ? c.inserted : 0) - (c.removeAt >= 0 ? c.removed : 0);
    ASSERT_EQ(model.rowCount(), rows);

    // Before any event is processed: the range already fits the rows.
    QScrollBar* const bar = view.verticalScrollBar();
    const int height = view.viewport()->height();
    // Whether all rows fit whole; the range must be zero then, as there is nothing to scroll.
    const bool fit = rows * view.rowHeight() <= height;
    if (fit) {
        EXPECT_EQ(bar->maximum(), 0);
    }
    // Goes to the very end of the range, where both mistakes show: a range too short cuts the last
    // row off, one too long leaves a gap below it.
    bar->setValue(bar->maximum());
    // When every row has been removed there is no last row to look at.
    if (rows > 0) {
        const QRect last = view.visualRect(model.index(rows - 1, 0));
        EXPECT_LE(last.bottom(), height - 1) << "the last row is whole on screen";
        if (!fit) {
            // The gap below the last row has to be smaller than one row. For a viewport of 270 and
            // rows of 20, the bottom may lie from 250 to 269; scrolling by whole rows puts it at
            // 259.
            EXPECT_GT(last.bottom(), height - 1 - view.rowHeight()) << "and there is no room for another";
        }
        EXPECT_EQ(view.indexAt(QPoint(5, last.center().y())), model.index(rows - 1, 0));
    }
    // The range was checked without events, but the bar itself is shown or hidden only when the
    // layout is brought up to date, so its visibility is checked after they have run.
    QApplication::processEvents();
    EXPECT_EQ(bar->isVisible(), !fit);
}

INSTANTIATE_TEST_SUITE_P(ListView, RowChangeTest,
                         ::testing::Values(RowChangeCase{"InsertedRowsLengthenAShortList", 3, false, 3, 200, -1, 0},
                                           RowChangeCase{"InsertedAtTheTopWhileAtTheEnd", 100, true, 0, 50, -1, 0},
                                           RowChangeCase{"RemovedRowsShortenALongList", 200, true, -1, 0, 0, 195},
                                           RowChangeCase{"RemovedFromTheMiddleStaysLong", 200, true, -1, 0, 50, 100},
                                           RowChangeCase{"EveryRowRemoved", 100, true, -1, 0, 0, 100},
                                           RowChangeCase{"InsertedIntoAnEmptyList", 0, false, 0, 40, -1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// The list as a screen reader finds it: a table with a caption over each column and a cell for each player's text.
class AccessibleListTest : public ::testing::Test {
protected:
    // Fills the list with the six players in page order and asks Qt for the view's accessible
    // interface. A failed ASSERT here keeps the test body from running, so the tests use both
    // pointers without checking them.
    void SetUp() override {
        m_model.fillList("", -1);
        m_view.setModel(&m_model);
        m_view.resize(400, 300);
        m_view.show();
        QApplication::processEvents();
        m_list = QAccessible::queryAccessibleInterface(&m_view);
        ASSERT_NE(m_list, nullptr);
        m_table = m_list->tableInterface();
        ASSERT_NE(m_table, nullptr);
    }

    WatchedModel m_model{TableOf(kSixPlayers)};
    varkon::list::PlayerListView m_view;
    // Both pointers are borrowed: Qt keeps the interface for as long as the view lives, and the
    // tests must not delete it.
    QAccessibleInterface* m_list = nullptr;
    QAccessibleTableInterface* m_table = nullptr;
};

const QStringList kCaptions = {QString::fromUtf8("Имя"), QString::fromUtf8("Карма"), QString::fromUtf8("Убийства"),
                               QString::fromUtf8("Известность"), QString::fromUtf8("Гильдия")};

// Checks the captions as children of the table and the limits of both ways to reach a child: by
// running number and by row and column.
TEST_F(AccessibleListTest, ATableOfCaptionsThenCells) {
    EXPECT_EQ(m_list->role(), QAccessible::Table);
    EXPECT_EQ(m_table->rowCount(), 6);
    EXPECT_EQ(m_table->columnCount(), 5);
    // Captions come first and count as a row of their own, though rowCount above leaves them out.
    EXPECT_EQ(m_list->childCount(), 7 * 5) << "a row of captions and six rows of cells";
    for (int column = 0; column < 5; ++column) {
        QAccessibleInterface* caption = m_list->child(column);
        ASSERT_NE(caption, nullptr) << column;
        EXPECT_EQ(caption->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(caption->text(QAccessible::Name), kCaptions[column]);
        EXPECT_EQ(m_table->columnDescription(column), kCaptions[column]);
        EXPECT_EQ(caption->parent(), m_list);
        EXPECT_EQ(m_list->indexOfChild(caption), column);
        const QRect section = caption->rect();
        // Both rect and childAt use screen coordinates, so the centre can be handed over as it is.
        EXPECT_EQ(m_list->childAt(section.center().x(), section.center().y()), caption) << column;
    }
    // Valid numbers run from 0 to 34, so 35 is the first one past the end. Past the end the answer
    // is null, as it is for a row or column outside the table.
    EXPECT_EQ(m_list->child(7 * 5), nullptr);
    EXPECT_EQ(m_table->cellAt(6, 0), nullptr);
    EXPECT_EQ(m_table->cellAt(0, 5), nullptr);
}

// A cell of the six players in page order and the text it has to report.
struct AccessibleCellCase {
    const char* label;
    int row;
    int column;
    QString text;
};

void PrintTo(const AccessibleCellCase& c, std::ostream* out) {
    *out << c.label;
}

class AccessibleCellTest : public AccessibleListTest, public ::testing::WithParamInterface<AccessibleCellCase> {};

// Reaches one cell by place, by number and by screen position, and expects the same object each
// time.
TEST_P(AccessibleCellTest, CellSaysItsTextCaptionAndPlace) {
    const AccessibleCellCase& c = GetParam();
    QAccessibleInterface* cell = m_table->cellAt(c.row, c.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), c.text);
    EXPECT_EQ(cell->parent(), m_list);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), c.row);
    EXPECT_EQ(place->columnIndex(), c.column);
    EXPECT_EQ(place->table(), m_list);
    const QList<QAccessibleInterface*> captions = place->columnHeaderCells();
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0]->text(QAccessible::Name), kCaptions[c.column]);
    const int index = m_list->indexOfChild(cell);
    // The added 1 skips the captions: the cell in row 3, column 4 has number (3 + 1) * 5 + 4 = 24.
    EXPECT_EQ(index, (c.row + 1) * 5 + c.column);
    EXPECT_EQ(m_list->child(index), cell);
    const QRect drawn = m_view.visualRect(m_model.index(c.row, c.column));
    // visualRect is relative to the viewport and an accessible rectangle to the screen, so the
    // former is moved by the viewport's place on screen.
    EXPECT_EQ(cell->rect(), drawn.translated(m_view.viewport()->mapToGlobal(QPoint(0, 0))));
    EXPECT_EQ(m_list->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    EXPECT_FALSE(cell->state().invisible);
}

// The empty guild is given as a null QString, which compares equal to an empty one, so either
// answer from the cell passes.
INSTANTIATE_TEST_SUITE_P(ListView, AccessibleCellTest,
                         ::testing::Values(AccessibleCellCase{"FirstName", 0, 0, QStringLiteral("Mark")},
                                           AccessibleCellCase{"CyrillicName", 4, 0, QString::fromUtf8("Вархан")},
                                           AccessibleCellCase{"NegativeKarma", 1, 1, QStringLiteral("-3")},
                                           AccessibleCellCase{"Kills", 2, 2, QStringLiteral("3")},
                                           AccessibleCellCase{"Fame", 5, 3, QStringLiteral("60")},
                                           AccessibleCellCase{"EmptyGuild", 1, 4, QString()},
                                           AccessibleCellCase{"Guild", 3, 4, QStringLiteral("Aardvarks")}),
                         [](const auto& info) { return std::string(info.param.label); });

// The table keeps no selection of its own. A change made in the view has to show in the table, and
// one made through the table has to reach the view.
TEST_F(AccessibleListTest, SelectionAndFocusAreTheViews) {
    QApplication::setActiveWindow(&m_view);
    m_view.setFocus();
    m_view.setCurrentIndex(m_model.index(2, 3));
    // Choosing a single cell selects its whole row, hence five selected cells, while the focus
    // stays on the one cell in column 3.
    EXPECT_EQ(m_table->selectedRows(), (QList<int>{2}));
    EXPECT_TRUE(m_table->isRowSelected(2));
    EXPECT_EQ(m_table->selectedCellCount(), 5);
    EXPECT_TRUE(m_table->cellAt(2, 0)->state().selected);
    EXPECT_FALSE(m_table->cellAt(1, 0)->state().selected);
    EXPECT_EQ(m_list->focusChild(), m_table->cellAt(2, 3));
    EXPECT_TRUE(m_table->cellAt(2, 3)->state().focused);

    EXPECT_TRUE(m_table->selectRow(4));
    EXPECT_EQ(m_view.currentIndex().row(), 4) << "a row selected by a screen reader is the view's current row";
    EXPECT_EQ(m_table->selectedRows(), (QList<int>{4}));
    EXPECT_FALSE(m_table->selectColumn(1)) << "the list selects rows only";
    // Rows run from 0 to 5, so 6 is refused.
    EXPECT_FALSE(m_table->selectRow(6));
    EXPECT_TRUE(m_table->unselectRow(4));
    EXPECT_TRUE(m_table->selectedRows().isEmpty());
}

// Editing through a cell follows the same rule as the model's setData: column 0 accepts the text
// and the others ignore it. The editable state has to tell a screen reader so beforehand.
TEST_F(AccessibleListTest, OnlyTheCaptionIsEditedThroughTheCell) {
    m_table->cellAt(0, 0)->setText(QAccessible::Name, QString::fromUtf8("Яша"));
    m_table->cellAt(0, 1)->setText(QAccessible::Name, QStringLiteral("99"));
    EXPECT_EQ(m_model.data(m_model.index(0, 0)).toString(), QString::fromUtf8("Яша"));
    EXPECT_EQ(m_model.data(m_model.index(0, 1)).toString(), QStringLiteral("5"));
    EXPECT_TRUE(m_table->cellAt(0, 0)->state().editable);
    EXPECT_FALSE(m_table->cellAt(0, 1)->state().editable);
}

// After a refill the table has the new rows; a cell of a row that is gone is no longer valid.
TEST_F(AccessibleListTest, ARefillShowsTheNewRows) {
    // An id is kept instead of a pointer because the cell may be deleted by the refill. Looking up
    // an id is harmless then, while using the pointer would not be.
    const QAccessible::Id gone = QAccessible::uniqueId(m_table->cellAt(5, 0));
    m_model.fillList("ar", -1);
    EXPECT_EQ(m_table->rowCount(), 2);
    EXPECT_EQ(m_list->childCount(), 3 * 5);
    EXPECT_EQ(m_table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("ARTHUR"));
    const QAccessibleInterface* const old = QAccessible::accessibleInterface(gone);
    // Two outcomes are right: the cell has been let go, or it still exists and reports itself as
    // invalid.
    EXPECT_TRUE(old == nullptr || !old->isValid());
    m_model.fillList("zzz", -1);
    EXPECT_EQ(m_list->childCount(), 5) << "the captions stay";
    EXPECT_EQ(m_table->cellAt(0, 0), nullptr);
}

// What the table does when told of a change: cells of rows that are gone are let go, the others stay; a reset lets
// go of every cell, and the cells asked for afterwards read the new rows.
TEST_F(AccessibleListTest, ToldOfAChangeTheTableLetsGoOfCellsThatAreGone) {
    // Kept as a pointer on purpose, to check below that the very same object survives the removal.
    QAccessibleInterface* const kept = m_table->cellAt(0, 0);
    const QAccessible::Id gone = QAccessible::uniqueId(m_table->cellAt(5, 0));
    m_model.fillList("ar", -1);
    // The event is made by hand and handed straight to the table. Six rows have become two, so
    // rows 2 to 5 are the ones reported as gone.
    QAccessibleTableModelChangeEvent removed(&m_view, QAccessibleTableModelChangeEvent::RowsRemoved);
    removed.setFirstRow(2);
    removed.setLastRow(5);
    m_table->modelChange(&removed);
    EXPECT_EQ(QAccessible::accessibleInterface(gone), nullptr);
    // Asking for the cell again has to return the object from before, since a screen reader may
    // still hold on to it.
    EXPECT_EQ(m_table->cellAt(0, 0), kept);
    EXPECT_EQ(kept->text(QAccessible::Name), QStringLiteral("Mark"));

    // The id has to be taken now: the reset lets go of this cell, and kept must not be used after
    // that.
    const QAccessible::Id before = QAccessible::uniqueId(kept);
    // Only ARTHUR contains "art", so row 0 now belongs to another player and a cell left over from
    // before could be noticed by its text.
    m_model.fillList("art", -1);
    QAccessibleTableModelChangeEvent reset(&m_view, QAccessibleTableModelChangeEvent::ModelReset);
    m_table->modelChange(&reset);
    EXPECT_EQ(QAccessible::accessibleInterface(before), nullptr);
    ASSERT_NE(m_table->cellAt(0, 0), nullptr);
    EXPECT_EQ(m_table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("ARTHUR"));
}

} // namespace

namespace {

// A caption's press action is a click on the header; the sorted column says so; the controller is a relation.
TEST_F(AccessibleListTest, ACaptionsActionClicksItsHeaderAndTheControllerIsARelation) {
    // No column has the number -1, so the value shows whether a click arrived at all.
    int clicked = -1;
    QObject::connect(m_view.horizontalHeader(), &QHeaderView::sectionClicked,
                     [&clicked](int column) { clicked = column; });
    QAccessibleInterface* karma = m_list->child(1);
    ASSERT_NE(karma, nullptr);
    QAccessibleActionInterface* actions = karma->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Pressing the caption has to send the header's own sectionClicked signal, so whatever listens
    // for mouse clicks there hears a screen reader as well.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(m_table->cellAt(0, 1)->actionInterface(), nullptr) << "cells are no buttons";

    EXPECT_EQ(karma->text(QAccessible::Description), QString());
    // The description is empty until the column shows the sort indicator. Its wording is left
    // open; it just has to be there, and only on the column that is sorted.
    m_view.showSortIndicator(1);
    EXPECT_NE(karma->text(QAccessible::Description), QString());
    EXPECT_EQ(m_list->child(0)->text(QAccessible::Description), QString());

    QLineEdit filter;
    // Names the widget that controls the list, so that a screen reader can lead from one to the
    // other.
    m_view.setController(&filter);
    const auto relations = m_list->relations(QAccessible::Controller);
    // Stops here if the relation is missing, because the next line reads the first element.
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations[0].first->object(), &filter);
}

} // namespace
