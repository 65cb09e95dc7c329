// SPDX-License-Identifier: MIT
#include "win/player_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::list::FilterOfUtf8;
using varkon::players::PlayerTable;
using varkon::win::PlayerRows;

// Page order: 0 bob, 1 "", 2 Alice, 3 Mark, 4 ARTHUR.
PlayerTable FirstPage() {
    PlayerTable stats;
    // The rows hold ties and gaps for the sorts below: bob and Mark share karma 5, their guilds
    // differ only in case, and one name and three guilds are empty.
    varkon::players::AddPlayer(stats, "bob", 5, 1, 10, "Guards");
    varkon::players::AddPlayer(stats, "", -3, 2, 10, "");
    varkon::players::AddPlayer(stats, "Alice", 12, 3, 30, "");
    varkon::players::AddPlayer(stats, "Mark", 5, 4, 20, "guards");
    varkon::players::AddPlayer(stats, "ARTHUR", 0, 5, 20, "");
    return stats;
}

std::vector<std::string> Names(const PlayerRows& rows) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < rows.size(); ++row) names.emplace_back(rows.cellText(row, 0));
    return names;
}

// One way through the list: the filters typed one after another, then a header click.
struct RowsCase {
    const char* name;
    std::vector<std::string> filters; // as typed, UTF-8, each filling the list sorted by sortColumn
    // -1 keeps page order; 0 is the name, 1 the karma and 4 the guild.
    int sortColumn;
    int clickedColumn; // -1: no click
    std::vector<std::string> names;
};

std::ostream& operator<<(std::ostream& out, const RowsCase& c) {
    return out << c.name;
}

class PlayerRowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(PlayerRowsTest, ShowsTheNamesInOrder) {
    const RowsCase& c = GetParam();
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    // One PlayerRows takes all the filters in turn, so a fill must not be limited to the rows the
    // last one left: "ar" leaves Mark and ARTHUR, and "a" after it has to bring Alice back.
    for (const std::string& filter : c.filters) rows.fill(FilterOfUtf8(filter), c.sortColumn);
    if (c.clickedColumn >= 0) rows.sort(c.clickedColumn);
    EXPECT_EQ(Names(rows), c.names);
}

// Matching ignores case and finds the text anywhere in the name. Names and guilds sort upward
// without regard to case, empty ones last; karma sorts downward, 12, 5, 5, 0, -3, with bob before
// Mark as on the page.
const RowsCase kRowsCases[] = {
    {"NewTableInPageOrder", {}, -1, -1, {"bob", "", "Alice", "Mark", "ARTHUR"}},
    {"NarrowingKeystrokes", {"a", "ar", "art"}, -1, -1, {"ARTHUR"}},
    {"WideningAgain", {"ar", "a"}, -1, -1, {"Alice", "Mark", "ARTHUR"}},
    {"FilterSortedByKarma", {"a"}, 1, -1, {"Alice", "Mark", "ARTHUR"}},
    {"ClickSortsByNameEmptyLast", {""}, -1, 0, {"Alice", "ARTHUR", "bob", "Mark", ""}},
    {"ClickByKarmaEqualsKeepOrder", {""}, -1, 1, {"Alice", "bob", "Mark", "ARTHUR", ""}},
    {"ClickByGuildEmptyLast", {""}, -1, 4, {"bob", "Mark", "", "Alice", "ARTHUR"}},
    {"NothingPasses", {"zz"}, 0, 0, {}},
    {"OutsideTheCodePage", {"\u00F6"}, -1, -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRowsTest, testing::ValuesIn(kRowsCases),
                         [](const testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST(PlayerRows, AnEditedCaptionIsShownAndSortedUntilTheNextFill) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    rows.editCaption(0, "zed");
    EXPECT_EQ(rows.cellText(0, 0), "zed");
    // Row 0 was bob until the edit. The sort goes by the edited caption, so "zed" moves behind
    // Mark; the fill below takes bob from the table again.
    rows.sort(0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Alice", "ARTHUR", "Mark", "zed", ""}));
    rows.fill(FilterOfUtf8(""), 0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Alice", "ARTHUR", "bob", "Mark", ""}));
}

TEST(PlayerRows, ANewTableDropsTheOldMatchAndOrder) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8("a"));
    rows.sort(1);
    PlayerTable second;
    varkon::players::AddPlayer(second, "Zara", 1, 1, 1, "");
    varkon::players::AddPlayer(second, "Anna", 9, 1, 1, "");
    varkon::players::AddPlayer(second, "Bo", 5, 1, 1, "");
    rows.setTable(std::move(second), FilterOfUtf8("a"));
    // Page order again: had the karma sort lasted, Anna with 9 would stand before Zara with 1. Bo
    // has no "a" and is filtered out.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Zara", "Anna"}));
    EXPECT_EQ(rows.cellText(1, 1), "9");
}

// A click on another column sorts the rows as they are shown, stably: the guilds' ties stay in karma order.
TEST(PlayerRows, ASecondColumnKeepsTheFirstColumnsOrderAmongTies) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    rows.sort(1);
    rows.sort(4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "Alice", "ARTHUR", ""}));
    // fill sorts from page order, not from the rows as shown, so the players without a guild
    // return to "", Alice, ARTHUR. The sort after it keeps that order: sorting again by the same
    // column does not reverse it.
    rows.fill(FilterOfUtf8(""), 4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "", "Alice", "ARTHUR"}));
    rows.sort(4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "", "Alice", "ARTHUR"}));
}

TEST(PlayerRows, FindsTheRowOfAPlayerAfterASort) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    rows.sort(0);
    // rowOf goes from page index to shown row, and player goes back. The ASSERT keeps the next
    // line from dereferencing an empty optional.
    ASSERT_TRUE(rows.rowOf(3).has_value());
    EXPECT_EQ(*rows.rowOf(3), 3U); // Mark: Alice, ARTHUR, bob, Mark
    EXPECT_EQ(rows.player(3), 3U);
    rows.fill(FilterOfUtf8("bob"), -1);
    EXPECT_FALSE(rows.rowOf(3).has_value());
}

} // namespace
