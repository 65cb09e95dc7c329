// SPDX-License-Identifier: MIT
#include "core/window/window_state.h"
#include "handed_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using varkon::window::ShownPlace;
using varkon::window::WindowState;
using varkon::window::WindowStateView;
namespace action = varkon::fetch::action;
using namespace std::chrono_literals;

// Four players in page order: Mark 5, Emma -3, ARTHUR 12, Вархан 7.
const std::string kPage = "<table>"
                          "<tr class=r><td>Mark</td><td>5</td><td>1</td><td>10</td><td>Stars</td></tr>"
                          "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr>"
                          "<tr class=r><td>ARTHUR</td><td>12</td><td>3</td><td>20</td><td>Guards</td></tr>"
                          "<tr class=r><td>\xC2\xE0\xF0\xF5\xE0\xED</td><td>7</td><td>4</td><td>40</td><td></td></tr>"
                          "</table>";
// The same players but Mark, and Zara, in another order.
const std::string kLaterPage =
    "<table>"
    "<tr class=r><td>Zara</td><td>1</td><td>1</td><td>1</td><td></td></tr>"
    "<tr class=r><td>ARTHUR</td><td>12</td><td>3</td><td>20</td><td>Guards</td></tr>"
    "<tr class=r><td>Emma</td><td>-3</td><td>2</td><td>30</td><td></td></tr>"
    "<tr class=r><td>\xC2\xE0\xF0\xF5\xE0\xED</td><td>7</td><td>4</td><td>40</td><td></td></tr>"
    "</table>";
// An answer without a table, standing for a failed fetch. It must not be taken for a page on which
// nobody is online.
const std::string kNotFound = "HTTP/1.0 404 Not Found\r\n\r\n<html><body>Not found</body></html>";
// The name in Windows-1251, as the cells of the list hold it. Friends are added and announced in
// UTF-8, so the cases write the same name as "Вархан" there.
const std::string kVarkhan = "\xC2\xE0\xF0\xF5\xE0\xED";

// Collects the messages that would open a box. The state keeps using the reporter it was made
// with, so the tests declare the reporter first and it outlives the state.
class Errors : public varkon::report::ErrorReporter {
public:
    void reportError(const std::string& message) override { boxes.push_back(message); }
    std::vector<std::string> boxes;
};

// Remembers the notices and stands for a list whose place is given and taken back.
class FriendView : public WindowStateView {
public:
    void friendsCameOnline(const std::string& notice) override { notices.push_back(notice); }
    // The state asks for this place around a refresh and answers through restorePlace, which
    // overwrites the same field. A test can therefore set the place before a page and read the
    // result after it.
    ShownPlace shownPlace() const override { return place; }
    void restorePlace(const ShownPlace& restored) override { place = restored; }
    std::vector<std::string> notices;
    ShownPlace place;
};

// One event of a window's life with friends.
struct Step {
    // Page, AddNamed, Filter and Error use the text; Mark, Unmark and Place use the row;
    // OnlyFriends and Notices use the flag. The remaining fields keep their defaults.
    enum Kind {
        Page,
        Mark,
        Unmark,
        AddNamed,
        OnlyFriends,
        Filter,
        Click,
        Start,
        TimedStart,
        End,
        Error,
        Notices,
        Place
    };
    Kind kind;
    std::string text{};
    // A row of the list as shown at that moment, after sorting and filtering. For Click it is the
    // column instead.
    std::size_t row = 0;
    bool flag = false;
};

struct FriendCase {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> names;   // the shown names, Windows-1251
    std::vector<std::string> friends; // the shown names drawn in bold
    std::vector<std::string> notices;
    std::string status;
    // The defaults of this field and the next let a case end after its status; it then expects no
    // box and leaves the place unchecked.
    std::vector<std::string> boxes{};
    ShownPlace place{};
};

void PrintTo(const FriendCase& c, std::ostream* out) {
    *out << c.label;
}

class WindowFriendsTest : public testing::TestWithParam<FriendCase> {};

TEST_P(WindowFriendsTest, EndsShowingWhatTheEventsLeadTo) {
    Errors errors;
    WindowState state(errors);
    FriendView view;
    state.addView(&view);
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        // The page goes through the same stream parser as a fetched answer, so the cases depend on
        // its reading of the markup too.
        case Step::Page: state.carryOut(varkon::testsupport::HandedOver(step.text)); break;
        case Step::Mark: state.setFriendRow(step.row, true); break;
        case Step::Unmark: state.setFriendRow(step.row, false); break;
        // An empty answer means that the friend was added; anything else is the reason for a
        // refusal.
        case Step::AddNamed: EXPECT_EQ(state.addFriendNamed(step.text), ""); break;
        case Step::OnlyFriends: state.setOnlyFriends(step.flag); break;
        case Step::Filter: state.setFilterText(step.text); break;
        case Step::Click: state.sortBy(static_cast<int>(step.row)); break;
        // False marks a fetch the user asked for, true one started by the timer. The state must
        // remember which it was beyond FetchEnded, because the error is reported after the end: a
        // timed failure goes to the status line, the user's opens a box. The user's fetch also
        // drops the chosen sort, and a timed one keeps it.
        case Step::Start: state.carryOut(action::FetchStarting{false}); break;
        case Step::TimedStart: state.carryOut(action::FetchStarting{true}); break;
        case Step::End: state.carryOut(action::FetchEnded{}); break;
        case Step::Error: state.carryOut(action::ReportError{step.text}); break;
        case Step::Notices: state.setNotices(step.flag); break;
        // The selected row and the top row differ by one, so a test can tell whether each followed
        // its own player.
        case Step::Place: view.place = {step.row, step.row + 1}; break;
        }
    }
    std::vector<std::string> names;
    std::vector<std::string> bold;
    for (std::size_t row = 0; row < state.count(); ++row) {
        // Column 0 is the name. Both lists are gathered in shown order, so a wrong sort fails as
        // surely as a wrong set of rows.
        names.emplace_back(state.rows().cellText(row, 0));
        if (state.isFriendRow(row)) bold.emplace_back(state.rows().cellText(row, 0));
    }
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(bold, GetParam().friends);
    EXPECT_EQ(view.notices, GetParam().notices);
    EXPECT_EQ(state.statusText(), GetParam().status);
    EXPECT_EQ(errors.boxes, GetParam().boxes);
    // The place is compared when the case gives one. The selected row is an optional, so row 0
    // counts as given.
    if (GetParam().place.selected || GetParam().place.top) {
        EXPECT_EQ(view.place.selected, GetParam().place.selected);
        EXPECT_EQ(view.place.top, GetParam().place.top);
    }
}

Step PageArrives(const std::string& page) {
    return {Step::Page, page};
}
// Fields are filled by position, hence the empty text before the row.
Step MarkRow(std::size_t row) {
    return {Step::Mark, {}, row};
}

// Clicking column 1 puts the highest karma first: 12, 7, 5. The filter "m" finds "Mark", so case
// is ignored. A friend is announced when absent from one page and present on the next, so the
// first page announces nobody. In TheSelectedAndTopPlayersStayOverARefresh Emma is selected in row
// 1 and ARTHUR is on top in row 2; the later page has them in rows 2 and 1, hence {2, 1}. In
// APlayerGoneLeavesNoPlace Mark is selected and vanishes, while Emma moves from row 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowFriendsTest,
    testing::Values(
        FriendCase{"NoFriendsIsTheListAsEver", {PageArrives(kPage)}, {"Mark", "Emma", "ARTHUR", kVarkhan}, {}, {}, ""},
        FriendCase{"AMarkedRowIsBold",
                   {PageArrives(kPage), MarkRow(1)},
                   {"Mark", "Emma", "ARTHUR", kVarkhan},
                   {"Emma"},
                   {},
                   ""},
        FriendCase{"UnmarkedIsPlainAgain",
                   {PageArrives(kPage), MarkRow(1), MarkRow(2), {Step::Unmark, {}, 1}},
                   {"Mark", "Emma", "ARTHUR", kVarkhan},
                   {"ARTHUR"},
                   {},
                   ""},
        FriendCase{"OnlyFriendsUnderTheNameFilter",
                   {PageArrives(kPage), MarkRow(0), MarkRow(2), {Step::OnlyFriends, {}, 0, true}, {Step::Filter, "m"}},
                   {"Mark"},
                   {"Mark"},
                   {},
                   ""},
        FriendCase{"OnlyFriendsSortedByAColumn",
                   {PageArrives(kPage),
                    MarkRow(0),
                    MarkRow(2),
                    MarkRow(3),
                    {Step::OnlyFriends, {}, 0, true},
                    {Step::Click, {}, 1}},
                   {"ARTHUR", kVarkhan, "Mark"},
                   {"ARTHUR", kVarkhan, "Mark"},
                   {},
                   ""},
        FriendCase{
            "UnmarkingUnderOnlyFriendsHidesTheRow",
            {PageArrives(kPage), MarkRow(0), MarkRow(2), {Step::OnlyFriends, {}, 0, true}, {Step::Unmark, {}, 0}},
            {"ARTHUR"},
            {"ARTHUR"},
            {},
            ""},
        FriendCase{
            "OnlyFriendsOffShowsEveryone",
            {PageArrives(kPage), MarkRow(1), {Step::OnlyFriends, {}, 0, true}, {Step::OnlyFriends, {}, 0, false}},
            {"Mark", "Emma", "ARTHUR", kVarkhan},
            {"Emma"},
            {},
            ""},
        FriendCase{"TheFirstFetchAnnouncesNobody",
                   {{Step::AddNamed, "Zara"}, {Step::AddNamed, "Mark"}, PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {"Zara"},
                   {},
                   "Друзей в игре: 1"},
        FriendCase{"AFriendComingOnlineIsAnnouncedOnce",
                   {{Step::AddNamed, "Zara"}, PageArrives(kPage), PageArrives(kLaterPage), PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {"Zara"},
                   {"В игре: Zara"},
                   "Друзей в игре: 1"},
        FriendCase{"SeveralFriendsInOneNotice",
                   {{Step::AddNamed, "Zara"},
                    {Step::AddNamed, "Вархан"},
                    {Step::AddNamed, "Mark"},
                    PageArrives("<table><tr class=r><td>Mark</td><td>1</td><td>1</td><td>1</td><td></td></tr></table>"),
                    PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {"Zara", kVarkhan},
                   {"В игре: Zara, Вархан"},
                   "Друзей в игре: 2"},
        FriendCase{"AFailedFetchIsNotEveryoneLeaving",
                   {{Step::AddNamed, "Zara"},
                    PageArrives(kLaterPage),
                    PageArrives(kNotFound),
                    {Step::Error, "no data"},
                    PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {"Zara"},
                   {},
                   "Друзей в игре: 1",
                   {"no data"}},
        FriendCase{"AFriendMarkedOnlineIsNotNewNextTime",
                   {PageArrives(kLaterPage), MarkRow(0), PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {"Zara"},
                   {},
                   "Друзей в игре: 1"},
        FriendCase{
            "NoticesOffAnnounceNobody",
            {{Step::Notices, {}, 0, false}, {Step::AddNamed, "Zara"}, PageArrives(kPage), PageArrives(kLaterPage)},
            {"Zara", "ARTHUR", "Emma", kVarkhan},
            {"Zara"},
            {},
            "Друзей в игре: 1"},
        FriendCase{"ATimedRefreshKeepsTheUsersSort",
                   {PageArrives(kPage), {Step::Click, {}, 1}, {Step::TimedStart}, PageArrives(kLaterPage)},
                   {"ARTHUR", kVarkhan, "Zara", "Emma"},
                   {},
                   {},
                   ""},
        FriendCase{"TheUsersRefreshForgetsTheSort",
                   {PageArrives(kPage), {Step::Click, {}, 1}, {Step::Start}, PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {},
                   {},
                   ""},
        FriendCase{"ATimedFailureGoesToTheStatusLine",
                   {PageArrives(kPage), {Step::TimedStart}, {Step::End}, {Step::Error, "no data from the server"}},
                   {"Mark", "Emma", "ARTHUR", kVarkhan},
                   {},
                   {},
                   "no data from the server"},
        FriendCase{
            "TheUsersFailureOpensTheBox",
            {PageArrives(kPage), {Step::TimedStart}, {Step::End}, {Step::Start}, {Step::End}, {Step::Error, "refused"}},
            {"Mark", "Emma", "ARTHUR", kVarkhan},
            {},
            {},
            "",
            {"refused"}},
        FriendCase{"TheSelectedAndTopPlayersStayOverARefresh",
                   {PageArrives(kPage), {Step::Place, {}, 1}, PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {},
                   {},
                   "",
                   {},
                   ShownPlace{2, 1}},
        FriendCase{"APlayerGoneLeavesNoPlace",
                   {PageArrives(kPage), {Step::Place, {}, 0}, PageArrives(kLaterPage)},
                   {"Zara", "ARTHUR", "Emma", kVarkhan},
                   {},
                   {},
                   "",
                   {},
                   ShownPlace{std::nullopt, 2}}));

// The refresh timer's rule: the interval from the last fetch's end, never during a fetch or a box.
TEST(WindowTimedRefresh, IsDueOnlyAfterTheIntervalWithNothingInTheWay) {
    Errors errors;
    WindowState state(errors);
    auto now = std::chrono::steady_clock::time_point() + 1000h;
    // The lambda refers to now, so moving the variable moves the state's clock without any
    // waiting. The second clock, which gives calendar time, is not needed here.
    state.setClocks([&now] { return now; }, {});
    EXPECT_FALSE(state.untilRefresh().has_value()) << "off by default";
    now += 1h;
    EXPECT_FALSE(state.refreshDue());

    state.setRefreshMinutes(2);
    // The hour added above already exceeds the new interval, so turning the refresh on makes it
    // due at once.
    EXPECT_TRUE(state.refreshDue()) << "two minutes have passed since the window was made";
    state.carryOut(action::FetchStarting{true});
    EXPECT_FALSE(state.refreshDue()) << "a fetch is running";
    now += 10min;
    EXPECT_FALSE(state.refreshDue()) << "a fetch is running however long it takes";
    state.carryOut(action::FetchEnded{});
    EXPECT_FALSE(state.refreshDue());
    // The end of the fetch restarts the count in full: 2 minutes are 120000 ms, and the ten
    // minutes spent fetching do not shorten them.
    EXPECT_EQ(state.untilRefresh(), std::chrono::milliseconds(120000));
    now += 119s;
    EXPECT_FALSE(state.refreshDue());
    // This makes exactly 120 seconds, so the refresh is due when the interval is reached, not
    // first when it is passed.
    now += 1s;
    EXPECT_TRUE(state.refreshDue());
    state.modalOpened();
    EXPECT_FALSE(state.refreshDue()) << "a modal box is open";
    state.modalClosed();
    // A box holds the refresh back but does not restart the interval, so it is due as soon as the
    // box closes.
    EXPECT_TRUE(state.refreshDue());

    // An interval that is not offered switches the refresh off; the earlier 2 minutes do not stay
    // in force.
    state.setRefreshMinutes(7);
    EXPECT_EQ(state.refreshMinutes(), 0) << "not one of the choices";
    EXPECT_FALSE(state.refreshDue());
}

// A box the user's fetch opens holds the timed refresh back while it is open.
TEST(WindowTimedRefresh, WaitsWhileTheErrorBoxIsOpen) {
    class BoxLooking : public varkon::report::ErrorReporter {
    public:
        // Runs inside the state's own call to the reporter, the moment at which a real box would
        // be open, and asks the state from there.
        void reportError(const std::string&) override { dueDuringBox = state->refreshDue(); }
        WindowState* state = nullptr;
        // Starts as true, so the test also fails if the reporter is not called.
        bool dueDuringBox = true;
    } box;
    WindowState state(box);
    // The state needs the reporter to be made and the reporter needs the state, so the pointer is
    // set afterwards, before anything can report an error.
    box.state = &state;
    auto now = std::chrono::steady_clock::time_point() + 1000h;
    state.setClocks([&now] { return now; }, {});
    state.setRefreshMinutes(1);
    state.carryOut(action::FetchStarting{false});
    now -= 2min; // the fetch ended long ago as far as the interval cares
    state.carryOut(action::FetchEnded{});
    // Five minutes after the fetch's end, well over the interval of one, so nothing but the open
    // box can hold the refresh back.
    now += 5min;
    state.carryOut(action::ReportError{"refused"});
    EXPECT_FALSE(box.dueDuringBox);
    // Once reportError has returned, the state must no longer count the box as open, or the timer
    // would stay blocked.
    EXPECT_TRUE(state.refreshDue());
}

TEST(WindowFriendEntries, ListEveryFriendOnlineOrLastSeen) {
    Errors errors;
    WindowState state(errors);
    // A fixed calendar time for the last-seen entries, so that the test does not depend on when it
    // runs. The interval clock is left empty.
    state.setClocks({}, [] { return std::time_t(1'800'000'000); });
    EXPECT_EQ(state.addFriendNamed("Zara"), "");
    EXPECT_EQ(state.addFriendNamed("Emma"), "");
    EXPECT_EQ(state.addFriendNamed("Ёжик"), "");
    // The order of the pages makes the three outcomes: Zara is on the first page and gone from the
    // second, Emma is on both, and the third friend is on neither.
    state.carryOut(varkon::testsupport::HandedOver(kLaterPage));
    state.carryOut(varkon::testsupport::HandedOver(kPage));
    const auto entries = state.friendEntries();
    // Fatal, because the lines below index three entries. They come in the order in which the
    // friends were added.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Zara");
    EXPECT_NE(entries[0].seen, "") << "seen at the first fetch";
    // Together with the check above: the text is neither empty nor "online", so it must tell of an
    // earlier sighting. Its wording is left open.
    EXPECT_NE(entries[0].seen, "в игре");
    EXPECT_EQ(entries[1].name, "Emma");
    EXPECT_EQ(entries[1].seen, "в игре");
    // The name was given in UTF-8; the entry also holds it in the one-byte form in which the
    // list's names are compared.
    EXPECT_EQ(entries[2].name1251, "\xA8\xE6\xE8\xEA");
    EXPECT_EQ(entries[2].seen, "") << "never seen";
}

TEST(WindowFriendEntries, RefuseANameTheListCannotHold) {
    Errors errors;
    WindowState state(errors);
    EXPECT_NE(state.addFriendNamed(""), "");
    // Valid UTF-8, but these characters have no byte in Windows-1251, so no name in the list could
    // equal them.
    EXPECT_NE(state.addFriendNamed("日本"), "");
    // A lone $FF is a letter in Windows-1251 but malformed as UTF-8, the encoding in which names
    // are given here.
    EXPECT_NE(state.addFriendNamed("\xFF"), "");
    EXPECT_EQ(state.addFriendNamed("Zara"), "");
    EXPECT_NE(state.addFriendNamed("Zara"), "") << "already a friend";
    // Of the five attempts one succeeded; the refused ones must leave no entry behind.
    EXPECT_EQ(state.friendEntries().size(), 1u);
}

} // namespace
