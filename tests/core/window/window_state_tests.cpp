// SPDX-License-Identifier: MIT
#include "core/window/window_state.h"

#include "core/text/codepage1251.h"
#include "handed_page.h"
#include "same_rows_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace {

using varkon::window::FocusPlace;
using varkon::window::RowChange;
using varkon::window::TypedKey;
using varkon::window::WindowState;
using varkon::window::WindowStateView;
namespace action = varkon::fetch::action;

// Four players in page order: Mark 5, Emma -3, ARTHUR 12, Вархан 7.
const std::string kPage = "HTTP/1.0 200 OK\r\n\r\n"
                          "<table><tr class=h><td>Name</td><td>Karma</td><td>Kills</td><td>Fame</td><td>Guild</td></tr>"
                          "<tr class=r><td>Mark</td><td>5</td><td>1</td><td>10</td><td>Stars</td></tr>"
                          "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr>"
                          "<tr class=r><td>ARTHUR</td><td>12</td><td>3</td><td>20</td><td>Guards</td></tr>"
                          "<tr class=r><td>\xC2\xE0\xF0\xF5\xE0\xED</td><td>7</td><td>4</td><td>40</td><td>Radar</td>"
                          "</tr></table>\r\n";
// Two other players.
const std::string kSecondPage = "<table><tr class=r><td>Zara</td><td>1</td><td>1</td><td>1</td><td></td></tr>"
                                "<tr class=r><td>Anna</td><td>9</td><td>1</td><td>1</td><td></td></tr></table>";
// Answers that hold no player table: an error page, a head with no body, and a page of another kind.
const std::string kNotFound =
    "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html><body>Not found</body></html>";
const std::string kHeadOnly = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
const std::string kOtherPage = "<html><body><p>Server news</p></body></html>";
// A table whose only row has no valid numbers: a real list with nobody on it.
const std::string kNobody = "<table><tr ><td>Nobody</td><td>-</td><td>-</td><td>-</td><td>&nbsp</td></tr></table>";

const std::string kNoTable = "В ответе сервера нет таблицы игроков";

// Keeps the messages in the order they came, so a test can compare the whole list or require it to
// be empty.
class Errors : public varkon::report::ErrorReporter {
public:
    void reportError(const std::string& message) override { reported.push_back(message); }
    std::vector<std::string> reported;
};

// Writes down what a view is told, one line each.
class RecordingView : public WindowStateView {
public:
    // The view reads the state's count inside the callbacks, so the state has to be constructed
    // before the view and stay alive while the view is told of changes.
    explicit RecordingView(const WindowState& state) : m_state(state) {}
    // The count is read during the call, so the line proves that the old rows are still there:
    // filtering away a list of four gives "refill from 4".
    void rowsAboutToChange(RowChange change) override {
        told.push_back(std::string(change == RowChange::Refill ? "refill" : "reorder") + " from " +
                       std::to_string(m_state.count()));
    }
    // By now the count has to be the new one. Together with the line before it, this shows that
    // the change happened between the two calls.
    void rowsChanged(RowChange change) override {
        told.push_back(std::string(change == RowChange::Refill ? "refilled" : "reordered") + " to " +
                       std::to_string(m_state.count()));
    }
    // The quotes make an emptied status visible in the log, as "status ''".
    void statusChanged(const std::string& text) override { told.push_back("status '" + text + "'"); }
    void countChanged(const std::string& text) override { told.push_back("count " + text); }
    void sortIndicatorChanged(int column) override { told.push_back("indicator " + std::to_string(column)); }
    std::vector<std::string> told;

private:
    const WindowState& m_state;
};

// Column 0 holds the name. The cells are Windows-1251 bytes, so expected Cyrillic names are
// written as byte escapes and not as plain literals.
std::vector<std::string> Names(const WindowState& state) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < state.count(); ++row) names.emplace_back(state.rows().cellText(row, 0));
    return names;
}

// One event of a window's life.
struct Step {
    // The kind decides which of the other fields is read: Filter, Page and Status use the text,
    // Click uses the column, and Start uses neither.
    enum Kind { Filter, Click, Start, Page, Status } kind;
    std::string text; // the filter, the page or the status text
    int column = -1;  // for Click
};

Step Typed(std::string filter) {
    return {Step::Filter, std::move(filter)};
}
Step Click(int column) {
    return {Step::Click, {}, column};
}
Step FetchStarts() {
    return {Step::Start, {}};
}
Step PageArrives(std::string page) {
    return {Step::Page, std::move(page)};
}

// The two encodings must not be mixed up: names are compared as Windows-1251 bytes, while the
// status is compared with UTF-8 literals. The sort column and the indicator are separate fields
// because they can differ: after a fetch starts, the column is -1 while the header mark stays. In
// both, -1 means none.
struct SequenceCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and hold
    // just letters, digits or underscores.
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> names; // the shown names, Windows-1251
    int sortColumn;
    int indicator;
    std::string status;
    std::string count;
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.label;
}

class WindowStateSequenceTest : public testing::TestWithParam<SequenceCase> {};

// Plays the steps on a fresh state and then looks at the end result twice: once through the
// state's own getters and once through what the view heard. A change that reaches the state but is
// not announced passes the first check and fails the second.
TEST_P(WindowStateSequenceTest, EndsShowingWhatTheEventsLeadTo) {
    Errors errors;
    WindowState state(errors);
    RecordingView view(state);
    // The view is added before the first step, so no announcement is missed.
    state.addView(&view);
    std::string lastCount = "0";
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Filter: state.setFilterText(step.text); break;
        case Step::Click: state.sortBy(step.column); break;
        case Step::Start: state.carryOut(action::FetchStarting{}); break;
        // Pages go through carryOut as a fetch action here; the tests further down call showPage
        // directly.
        case Step::Page: state.carryOut(varkon::testsupport::HandedOver(step.text)); break;
        case Step::Status: state.carryOut(action::ShowStatus{step.text}); break;
        }
    }
    EXPECT_EQ(Names(state), GetParam().names);
    EXPECT_EQ(state.sortColumn(), GetParam().sortColumn);
    EXPECT_EQ(state.sortIndicator(), GetParam().indicator);
    EXPECT_EQ(state.statusText(), GetParam().status);
    EXPECT_EQ(state.countText(), GetParam().count);
    // What the views were told agrees with the state: the last count and indicator they heard are the state's.
    std::string heardCount = "0";
    // These starting values are those of a state nothing has happened to. A case such as AtStart,
    // where no count or indicator is announced, therefore still compares equal.
    int heardIndicator = -1;
    // Later lines overwrite earlier ones, so the last announcement wins. A prefix is matched with
    // rfind at position 0 and cut off by its length: 6 characters for "count ", 10 for "indicator
    // ", which turns "indicator -1" into -1.
    for (const std::string& line : view.told) {
        if (line.rfind("count ", 0) == 0) heardCount = line.substr(6);
        if (line.rfind("indicator ", 0) == 0) heardIndicator = std::stoi(line.substr(10));
    }
    EXPECT_EQ(heardCount, GetParam().count);
    EXPECT_EQ(heardIndicator, GetParam().indicator);
    // A page without a player table is announced in the status text and not sent to the error
    // reporter.
    EXPECT_TRUE(errors.reported.empty());
}

// The same six bytes as the name in the fourth row of kPage.
const std::string kVarkhan = "\xC2\xE0\xF0\xF5\xE0\xED";

// Names sort upwards and karma downwards: a click on column 1 puts 12, 7, 5, -3 in order, which is
// ARTHUR, Вархан, Mark, Emma. A fetch start resets the sort column but leaves the rows and the
// header mark alone. The next fill goes by the sort column, so typing "m" after that start gives
// Mark, Emma in page order and clears the mark. A page without a table causes no fill, so the old
// rows, their order and the mark stay; a table of nobody does cause one and empties the list.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowStateSequenceTest,
    testing::Values(
        SequenceCase{"AtStart", {}, {}, -1, -1, "", "0"},
        SequenceCase{"APageInPageOrder", {PageArrives(kPage)}, {"Mark", "Emma", "ARTHUR", kVarkhan}, -1, -1, "", "4"},
        SequenceCase{"AFilterBeforeThePage", {Typed("ar"), PageArrives(kPage)}, {"Mark", "ARTHUR"}, -1, -1, "", "2"},
        SequenceCase{"ACyrillicFilterFoldsCase", {PageArrives(kPage), Typed("АР")}, {kVarkhan}, -1, -1, "", "1"},
        SequenceCase{"AClickSortsAndMarksTheHeader",
                     {PageArrives(kPage), Click(1)},
                     {"ARTHUR", kVarkhan, "Mark", "Emma"},
                     1,
                     1,
                     "",
                     "4"},
        SequenceCase{"AFilterKeepsTheSort",
                     {PageArrives(kPage), Click(1), Typed("a")},
                     {"ARTHUR", "Mark", "Emma"},
                     1,
                     1,
                     "",
                     "3"},
        SequenceCase{"AFetchStartForgetsTheSortColumnNotTheOrder",
                     {PageArrives(kPage), Click(0), FetchStarts()},
                     {"ARTHUR", "Emma", "Mark", kVarkhan},
                     -1,
                     0,
                     "",
                     "4"},
        SequenceCase{"AFilterAfterAFetchStartDropsTheOrder",
                     {PageArrives(kPage), Click(0), FetchStarts(), Typed("m")},
                     {"Mark", "Emma"},
                     -1,
                     -1,
                     "",
                     "2"},
        SequenceCase{"ANewPageIsShownInPageOrder",
                     {PageArrives(kPage), Click(0), FetchStarts(), PageArrives(kSecondPage)},
                     {"Zara", "Anna"},
                     -1,
                     -1,
                     "",
                     "2"},
        SequenceCase{"AClickDuringTheFetchSortsTheNextFilter",
                     {PageArrives(kPage), FetchStarts(), Click(1), PageArrives(kSecondPage), Typed("a")},
                     {"Anna", "Zara"},
                     1,
                     1,
                     "",
                     "2"},
        SequenceCase{"ANotFoundPageKeepsTheList",
                     {PageArrives(kPage), Click(1), FetchStarts(), PageArrives(kNotFound)},
                     {"ARTHUR", kVarkhan, "Mark", "Emma"},
                     -1,
                     1,
                     kNoTable,
                     "4"},
        SequenceCase{"AHeadWithNoBodyKeepsTheList",
                     {PageArrives(kPage), PageArrives(kHeadOnly)},
                     {"Mark", "Emma", "ARTHUR", kVarkhan},
                     -1,
                     -1,
                     kNoTable,
                     "4"},
        SequenceCase{"APageOfAnotherKindKeepsTheList",
                     {Typed("e"), PageArrives(kPage), PageArrives(kOtherPage)},
                     {"Emma"},
                     -1,
                     -1,
                     kNoTable,
                     "1"},
        SequenceCase{"ATableOfNobodyIsARealEmptyList", {PageArrives(kPage), PageArrives(kNobody)}, {}, -1, -1, "", "0"},
        SequenceCase{
            "AStatusTextIsShownUntilThePage", {Step{Step::Status, "Соединение"}}, {}, -1, -1, "Соединение", "0"}),
    [](const auto& info) { return std::string(info.param.label); });

// A refill is told as one change with the rows readable before and after it, then the status, then the count.
TEST(WindowState, APageIsOneRefillThenTheStatusThenTheCount) {
    Errors errors;
    WindowState state(errors);
    RecordingView view(state);
    state.addView(&view);
    state.showStatus("Все");
    state.showPage(kPage);
    // A reorder leaves the number of rows as it was, so no count line follows it.
    state.sortBy(2);
    state.sortBy(2);
    // No player matches, yet this is told as an ordinary refill down to 0 rows.
    state.setFilterText("zz");
    // The whole log is compared, so lines that are missing matter too. The page brings no
    // indicator line, because no column was marked before it, and the refill by the filter brings
    // neither a status line nor an indicator line.
    EXPECT_EQ(view.told, (std::vector<std::string>{"status 'Все'", "refill from 0", "refilled to 4", "status ''",
                                                   "count 4", "reorder from 4", "reordered to 4", "indicator 2",
                                                   "refill from 4", "refilled to 0", "count 0"}))
        << "a second click on the sorted column changes nothing; a filter keeps the sort column";
}

TEST(WindowState, AnErrorGoesToTheReporterAndTheOtherActionsAreNotShown) {
    Errors errors;
    WindowState state(errors);
    RecordingView view(state);
    state.addView(&view);
    state.carryOut(action::ReportError{"refused"});
    // The second text, when given, replaces the first one in the report; the error above has just
    // one text, and that one is used.
    state.carryOut(action::ReportError{"cut short", "оборван"});
    state.carryOut(action::FetchEnded{});
    state.carryOut(action::Close{1});
    EXPECT_EQ(errors.reported, (std::vector<std::string>{"refused", "оборван"}))
        << "an error with a window's own form is shown in it";
    // Neither the errors nor the end of the fetch nor the close request may reach a view, not even
    // as an empty status.
    EXPECT_TRUE(view.told.empty());
}

// The edit lives in the shown rows and not in the page's players. Row 1 is Emma; renamed, she
// sorts last instead of second. Setting the filter, even to an empty text, fills the rows from the
// players again, so Emma is back under her old name while the sort by column 0 stays.
TEST(WindowState, AnEditedCaptionIsShownAndSortedUntilTheNextFill) {
    Errors errors;
    WindowState state(errors);
    state.showPage(kPage);
    state.editCaption(1, "Яша");
    // The caption goes in as UTF-8 and is kept in the rows' own encoding, one byte for each
    // letter.
    EXPECT_EQ(state.rows().cellText(1, 0), "\xDF\xF8\xE0");
    state.sortBy(0);
    EXPECT_EQ(Names(state), (std::vector<std::string>{"ARTHUR", "Mark", kVarkhan, "\xDF\xF8\xE0"}));
    state.setFilterText("");
    EXPECT_EQ(Names(state), (std::vector<std::string>{"ARTHUR", "Emma", "Mark", kVarkhan}));
}

class SameRowsAsTheCommand : public testing::TestWithParam<varkon::reference::SameRowsCase> {};

// varkon-players shows the same names for the same filters (tests/cli).
TEST_P(SameRowsAsTheCommand, ShowsTheNamesTheFilterKeeps) {
    // Binary mode hands the bytes on as they are in the file, with no line-end translation.
    std::ifstream input(VARKON_SAME_ROWS_PAGE, std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // A file that can't be opened reads as empty. Stopping here names that cause, where the checks
    // below would just report missing names.
    ASSERT_FALSE(page.empty());
    Errors errors;
    WindowState state(errors);
    state.showPage(page);
    state.setFilterText(GetParam().filter);
    std::vector<std::string> shown;
    // The shared cases hold their names in UTF-8, so the shown ones are converted before the
    // comparison.
    for (const std::string& name : Names(state)) shown.push_back(varkon::text::Cp1251ToUtf8(name));
    EXPECT_EQ(shown, GetParam().names);
    EXPECT_EQ(state.countText(), std::to_string(GetParam().names.size()));
}

INSTANTIATE_TEST_SUITE_P(Filters, SameRowsAsTheCommand, testing::ValuesIn(varkon::reference::kSameRowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Type-to-filter: what one typed UTF-16 code unit does, by where the focus is.
struct TypedCase {
    // The two flags are independent. A letter starts the filter and still travels on, Escape in
    // the list starts it and stops, a key in the filter box does neither, and the first half of a
    // surrogate pair stops without starting anything.
    const char* label;
    FocusPlace where;
    std::u16string units; // typed one after another; the last one's answer is checked
    bool startsFilter;
    std::string filterText;
    bool swallowed;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.label;
}

class TypeToFilterTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypeToFilterTest, DecidesTheFilterBoxAndWhetherTheKeyGoesOn) {
    Errors errors;
    // Each case needs its own state, because a high surrogate is remembered between calls and
    // would otherwise leak into the next case.
    WindowState state(errors);
    TypedKey key;
    // Each answer overwrites the one before, so the checks see the answer to the last unit. The
    // string must hold at least one unit, or they would look at a key nobody typed.
    for (const char16_t unit : GetParam().units) key = state.typed(GetParam().where, unit);
    EXPECT_EQ(key.startsFilter, GetParam().startsFilter);
    EXPECT_EQ(key.filterText, GetParam().filterText);
    EXPECT_EQ(key.swallowed, GetParam().swallowed);
}

// Units D83D and DE00 join to 10000 + (3D << 10) + 200 = 1F600 in hex, which is F0 9F 98 80 in
// UTF-8. A low half with no high half before it becomes U+FFFD, EF BF BD. In the last case the
// letter after the escape must not be a hex digit, or the compiler would read it as part of the
// escape; q is not one.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypeToFilterTest,
    testing::Values(
        TypedCase{"LetterInTheListStartsAFilterAndGoesOn", FocusPlace::Elsewhere, u"m", true, "m", false},
        TypedCase{"CyrillicLetter", FocusPlace::Elsewhere, u"ж", true, "ж", false},
        TypedCase{"EscapeEmptiesTheFilterAndStops", FocusPlace::Elsewhere, u"\x1b", true, "", true},
        TypedCase{"EnterEmptiesTheFilterAndStops", FocusPlace::Elsewhere, u"\r", true, "", true},
        TypedCase{"AnythingInTheFilterBoxIsTheBoxs", FocusPlace::FilterBox, u"m", false, "", false},
        TypedCase{"EscapeOnTheMenuBarIsTheBars", FocusPlace::MenuBar, u"\x1b", false, "", false},
        TypedCase{"ALetterLeavesTheMenuBar", FocusPlace::MenuBar, u"q", true, "q", false},
        TypedCase{"AHighSurrogateWaits", FocusPlace::Elsewhere, u"\xD83D", false, "", true},
        TypedCase{"ASurrogatePairIsOneCharacter", FocusPlace::Elsewhere, u"\U0001F600", true, "\xF0\x9F\x98\x80",
                  false},
        TypedCase{"ALoneLowSurrogateIsReplaced", FocusPlace::Elsewhere, u"\xDE00", true, "\xEF\xBF\xBD", false},
        TypedCase{"AHighSurrogateThenALetterDropsTheHalf", FocusPlace::Elsewhere, u"\xD83Dq", true, "q", false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
