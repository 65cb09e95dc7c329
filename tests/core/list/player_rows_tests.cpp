// SPDX-License-Identifier: MIT
#include "core/list/player_rows.h"

#include "core/text/codepage1251.h"

#include "small_tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using varkon::list::FilterOfUtf8;
using varkon::list::PlayerRows;
using varkon::players::PlayerTable;
using varkon::reference::kSixPlayers;
using varkon::reference::Player;
using varkon::reference::TableOf;

// The filter of a text typed in the window, given as its Windows-1251 bytes.
varkon::list::NameFilter Typed(std::string_view cp1251) {
    // Goes through UTF-8 on purpose: FilterOfUtf8 takes UTF-8, while the filter cases below spell
    // their text as Windows-1251 bytes.
    return FilterOfUtf8(varkon::text::Cp1251ToUtf8(cp1251));
}

// Reads the cells through cellText in shown order, so comparing the result with a list checks the
// number of rows, their texts and their order at once.
std::vector<std::string> Column(const PlayerRows& rows, int column) {
    std::vector<std::string> texts;
    for (std::size_t row = 0; row < rows.size(); ++row) texts.emplace_back(rows.cellText(row, column));
    return texts;
}

// Page order: 0 bob, 1 "", 2 Alice, 3 Mark, 4 ARTHUR.
PlayerTable FirstPage() {
    // The numbers after the name are karma, kills and fame, shown in columns 1 to 3; the guild is
    // column 4. bob and Mark tie on karma, and on guild once case is folded, which the tests of
    // stable sorting rely on. The nameless player has the lowest karma and no guild.
    PlayerTable stats;
    varkon::players::AddPlayer(stats, "bob", 5, 1, 10, "Guards");
    varkon::players::AddPlayer(stats, "", -3, 2, 10, "");
    varkon::players::AddPlayer(stats, "Alice", 12, 3, 30, "");
    varkon::players::AddPlayer(stats, "Mark", 5, 4, 20, "guards");
    varkon::players::AddPlayer(stats, "ARTHUR", 0, 5, 20, "");
    return stats;
}

std::vector<std::string> Names(const PlayerRows& rows) {
    return Column(rows, 0);
}

// One way through the list: the filters typed one after another, then a header click.
struct RowsCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters a test name allows.
    const char* name;
    std::vector<std::string> filters; // as typed, UTF-8, each filling the list sorted by sortColumn
    // -1 fills in page order.
    int sortColumn;
    int clickedColumn; // -1: no click
    // The names expected after the last step only; the states in between are not compared.
    std::vector<std::string> names;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const RowsCase& c) {
    return out << c.name;
}

class PlayerRowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(PlayerRowsTest, ShowsTheNamesInOrder) {
    const RowsCase& c = GetParam();
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    // With no filters the loop does nothing, and the rows stay as setTable left them.
    for (const std::string& filter : c.filters) rows.fill(FilterOfUtf8(filter), c.sortColumn);
    if (c.clickedColumn >= 0) rows.sort(c.clickedColumn);
    EXPECT_EQ(Names(rows), c.names);
}

// Karma runs 12, 5, 5, 0, -3, so a click on column 1 gives Alice, bob, Mark, ARTHUR and the
// nameless player, with bob before Mark as on the page. By guild, bob and Mark tie and come first;
// the three guildless players follow in page order. A letter that Windows-1251 lacks must match
// nothing, rather than drop out and leave an empty filter that shows everybody.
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
    // Row 0 is bob here, as the rows are still in page order.
    rows.editCaption(0, "zed");
    EXPECT_EQ(rows.cellText(0, 0), "zed");
    rows.sort(0);
    // The edited text is the sort key: zed goes behind Mark, where bob would have stood before
    // him.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Alice", "ARTHUR", "Mark", "zed", ""}));
    // Filling takes the texts from the table again, so bob is back in both the cell and the order.
    rows.fill(FilterOfUtf8(""), 0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Alice", "ARTHUR", "bob", "Mark", ""}));
}

TEST(PlayerRows, ANewTableDropsTheOldMatchAndOrder) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8("a"));
    // Leaves a match and a karma order behind that the second table must not inherit.
    rows.sort(1);
    PlayerTable second;
    varkon::players::AddPlayer(second, "Zara", 1, 1, 1, "");
    varkon::players::AddPlayer(second, "Anna", 9, 1, 1, "");
    varkon::players::AddPlayer(second, "Bo", 5, 1, 1, "");
    rows.setTable(std::move(second), FilterOfUtf8("a"));
    // Karma order would put Anna with 9 before Zara with 1; table order shows that the earlier
    // sort is gone.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Zara", "Anna"}));
    EXPECT_EQ(rows.cellText(1, 1), "9");
}

// A click on another column sorts the rows as they are shown, stably: the guilds' ties stay in karma order.
TEST(PlayerRows, ASecondColumnKeepsTheFirstColumnsOrderAmongTies) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    rows.sort(1);
    rows.sort(4);
    // The karma sort left Alice, bob, Mark, ARTHUR and the nameless player. Sorting that by guild
    // moves bob and Mark to the front and keeps the other three in karma order.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "Alice", "ARTHUR", ""}));
    // A fill sorts from table order, not from the rows shown before, so the guildless players now
    // come in page order with the nameless one first.
    rows.fill(FilterOfUtf8(""), 4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "", "Alice", "ARTHUR"}));
    // A repeated click neither reverses the order nor moves ties.
    rows.sort(4);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"bob", "Mark", "", "Alice", "ARTHUR"}));
}

TEST(PlayerRows, FindsTheRowOfAPlayerAfterASort) {
    PlayerRows rows;
    rows.setTable(FirstPage(), FilterOfUtf8(""));
    rows.sort(0);
    // rowOf takes a player's index in the table and gives the shown row; player goes the other
    // way. The assertion stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(rows.rowOf(3).has_value());
    EXPECT_EQ(*rows.rowOf(3), 3U); // Mark: Alice, ARTHUR, bob, Mark
    EXPECT_EQ(rows.player(3), 3U);
    // Mark does not pass this filter, so he has no row, although he is still in the table.
    rows.fill(FilterOfUtf8("bob"), -1);
    EXPECT_FALSE(rows.rowOf(3).has_value());
}

struct FilterCase {
    const char* label;
    // Windows-1251 bytes, as are the expected names; Typed converts the filter.
    std::string filter;
    std::vector<std::string> names;
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.label;
}

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, ShowsMatchingNamesInTableOrder) {
    PlayerRows rows;
    rows.setTable(TableOf(kSixPlayers), Typed(GetParam().filter));
    EXPECT_EQ(Column(rows, 0), GetParam().names);
}

// Case folding has to cover Cyrillic: in Windows-1251 the small letters E0 to FF lie 0x20 above
// their capitals C0 to DF, so the filter E2 EE finds the name that starts with C2 CE. The filter
// "k " finds nobody although Mark ends in k, because the trailing blank is not trimmed.
INSTANTIATE_TEST_SUITE_P(
    PlayerList, FilterTest,
    ::testing::Values(FilterCase{"EmptyShowsAll",
                                 "",
                                 {"Mark", "ARTHUR", "Zed", "bob", "\xC2\xE0\xF0\xF5\xE0\xED", "\xC2\xCE\xD0\xCE\xCD"}},
                      FilterCase{"CaseFoldedNotGuild", "ar", {"Mark", "ARTHUR"}},
                      FilterCase{"UpperFilter", "AR", {"Mark", "ARTHUR"}}, FilterCase{"BlankIsPartOfFilter", "k ", {}},
                      FilterCase{"CyrillicCaseFolded", "\xC2\xC0\xD0", {"\xC2\xE0\xF0\xF5\xE0\xED"}},
                      FilterCase{"CyrillicSmall", "\xE2\xEE", {"\xC2\xCE\xD0\xCE\xCD"}},
                      FilterCase{"NoMatchIsEmpty", "qq", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Trimming the blank would let all three names through. Darkling has a letter after its k, and the
// blank in its guild does not count, as only names are searched.
TEST(PlayerRowsRules, BlankMatchesOnlyNameWithBlank) {
    PlayerRows rows;
    rows.setTable(TableOf({{"Dark Lord", 1, 1, 1, ""}, {"Darkling", 1, 1, 1, "a b"}, {"Ka", 1, 1, 1, ""}}),
                  Typed("k "));
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"Dark Lord"}));
}

struct SortCase {
    const char* label;
    std::vector<Player> players;
    int column;
    std::vector<std::string> expected; // the sorted column's texts
};

void PrintTo(const SortCase& c, std::ostream* out) {
    *out << c.label;
}

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, HeaderSortOrdersRows) {
    PlayerRows rows;
    rows.setTable(TableOf(GetParam().players), Typed(""));
    rows.sort(GetParam().column);
    // Compares the sorted column itself, so the order of ties plays no part here.
    EXPECT_EQ(Column(rows, GetParam().column), GetParam().expected);
    rows.sort(GetParam().column);
    EXPECT_EQ(Column(rows, GetParam().column), GetParam().expected) << "second click sorts the same way";
}

// Sorting during a fill must give the same order as a header click on the same column.
TEST_P(SortTest, FillListSortsByTheSortColumn) {
    PlayerRows rows;
    rows.setTable(TableOf(GetParam().players), Typed(""));
    rows.fill(Typed(""), GetParam().column);
    EXPECT_EQ(Column(rows, GetParam().column), GetParam().expected);
}

// Numbers sort by value, not as text: 12 comes before 5, and 30 before 2. Empty names and guilds
// go last, though an empty string would compare lowest. Names are ordered by their folded
// Windows-1251 bytes, so 39, 7A, B8, E0 is the order of the first letters in the last case, and yo
// stands before the other Cyrillic letters instead of at its place in the alphabet.
INSTANTIATE_TEST_SUITE_P(
    PlayerList, SortTest,
    ::testing::Values(
        SortCase{
            "KarmaGreatestFirst", {{"a", 5, 0, 0, ""}, {"b", -3, 0, 0, ""}, {"c", 12, 0, 0, ""}}, 1, {"12", "5", "-3"}},
        SortCase{
            "KillsGreatestFirst", {{"a", 0, 2, 0, ""}, {"b", 0, 30, 0, ""}, {"c", 0, -1, 0, ""}}, 2, {"30", "2", "-1"}},
        SortCase{
            "FameGreatestFirst", {{"a", 0, 0, 7, ""}, {"b", 0, 0, 70, ""}, {"c", 0, 0, 0, ""}}, 3, {"70", "7", "0"}},
        SortCase{"NamesCaseFoldedEmptyLast",
                 {{"bob", 0, 0, 0, ""}, {"", 0, 0, 0, ""}, {"Alice", 0, 0, 0, ""}},
                 0,
                 {"Alice", "bob", ""}},
        SortCase{"GuildlessLast",
                 {{"a", 0, 0, 0, ""}, {"b", 0, 0, 0, "zeta"}, {"c", 0, 0, 0, "Alpha"}},
                 4,
                 {"Alpha", "zeta", ""}},
        SortCase{"CyrillicAfterYoAfterLatin",
                 {{"\xE0\xE1", 0, 0, 0, ""}, {"\xB8\xEB", 0, 0, 0, ""}, {"zz", 0, 0, 0, ""}, {"9", 0, 0, 0, ""}},
                 0,
                 {"9", "zz", "\xB8\xEB", "\xE0\xE1"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Filters typed one after another, each under a sort column: every step shows the rows, in the order, that
// the step's filter and column show in rows filled once.
struct TypingCase {
    const char* label;
    // Given to setTable and to every fill alike; -1 is table order.
    int sortColumn;
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.label;
}

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, EveryKeystrokeShowsWhatAFreshFillShows) {
    PlayerRows typed;
    typed.setTable(TableOf(kSixPlayers), Typed(""), GetParam().sortColumn);
    // The steps cover each kind of change: a longer filter (a, ar), one that differs only in case
    // (ar, AR, Ar), one grown at the front (mar), a shorter one (r), a cleared one, and one
    // unrelated to the last (b). Rows kept from the step before may serve as a start only where
    // the new filter narrows the old one.
    for (const char* filter :
         {"a", "ar", "AR", "Ar", "mar", "r", "", "\xC2", "\xC2\xE0", "\xE0", "\xE0\xF0", "b", "bo"}) {
        typed.fill(Typed(filter), GetParam().sortColumn);
        // Built anew for each filter, so it has no earlier match or order to lean on.
        PlayerRows fresh;
        fresh.setTable(TableOf(kSixPlayers), Typed(filter), GetParam().sortColumn);
        // Comparing all five columns also catches a row whose name is right but whose other cells
        // belong to another player.
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(Column(typed, column), Column(fresh, column)) << "filter '" << filter << "', column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerList, TypingTest,
                         ::testing::Values(TypingCase{"Unsorted", -1}, TypingCase{"ByName", 0},
                                           TypingCase{"ByKarma", 1}, TypingCase{"ByKills", 2}, TypingCase{"ByFame", 3},
                                           TypingCase{"ByGuild", 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// Rows left in table order are the filter match's own; a sort in between must not disturb the next narrowing.
TEST(PlayerRowsRules, ASortBetweenKeystrokesLeavesTheNextFilterRight) {
    PlayerRows typed;
    typed.setTable(TableOf(kSixPlayers), Typed("a"));
    typed.sort(varkon::list::KillsColumn);
    // The kills order must differ from table order, or the next fill could not show that it
    // restores table order; hence the assertion that ends the test.
    ASSERT_EQ(Column(typed, 0), (std::vector<std::string>{"ARTHUR", "Mark"}));
    typed.fill(Typed("ar"), -1);
    EXPECT_EQ(Column(typed, 0), (std::vector<std::string>{"Mark", "ARTHUR"})) << "table order again";
    typed.fill(Typed("art"), -1);
    EXPECT_EQ(Column(typed, 0), (std::vector<std::string>{"ARTHUR"}));
}

// The first table leaves a match of row 0 alone. Narrowing from it would find only Amos in the
// second table, while Emma sits at index 3, beyond the end of the first table.
TEST(PlayerRowsRules, ANewTableIsSearchedWhole) {
    PlayerRows rows;
    rows.setTable(TableOf({{"Mark", 0, 0, 0, ""}, {"Bob", 0, 0, 0, ""}}), Typed("m"));
    ASSERT_EQ(Column(rows, 0), (std::vector<std::string>{"Mark"}));
    rows.setTable(TableOf({{"Amos", 0, 0, 0, ""}, {"Mo", 0, 0, 0, ""}, {"Zed", 0, 0, 0, ""}, {"Emma", 0, 0, 0, ""}}),
                  Typed("m"));
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"Amos", "Mo", "Emma"}));
    // The filter matches anywhere in a name, so Amos passes with the letters in its middle.
    rows.fill(Typed("mo"), -1);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"Amos", "Mo"}));
}

TEST(PlayerRowsRules, NoSortColumnKeepsTableOrder) {
    PlayerRows rows;
    rows.setTable(TableOf({{"b", 1, 0, 0, ""}, {"c", 3, 0, 0, ""}, {"a", 2, 0, 0, ""}}), Typed(""));
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"b", "c", "a"}));
    // Sorting by no column leaves the rows alone; it does not bring table order back.
    rows.sort(-1);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"b", "c", "a"}));
    // Gives c, a, b by karma, so the refill has an order to undo.
    rows.sort(1);
    rows.fill(Typed(""), -1);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"b", "c", "a"})) << "a refill without a column is table order";
}

// The list's type-ahead: from the start row on, wrapping round, the first shown name that begins with the typed
// text, letters lower-cased as Windows-1251 lower-cases them (Cyrillic and Ё included).
struct TypeAheadCase {
    const char* label;
    const char* typed; // UTF-8
    std::size_t start;
    // Empty when no name begins with the typed text.
    std::optional<std::size_t> row;
};

void PrintTo(const TypeAheadCase& c, std::ostream* out) {
    *out << c.label;
}

class TypeAheadTest : public testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAheadTest, FindsTheFirstNameFromTheStartRow) {
    PlayerRows rows;
    rows.setTable(TableOf({{"Mark", 0, 0, 0, ""},
                           {"\xC2\xE0\xF0\xF5\xE0\xED", 0, 0, 0, ""},
                           {"marta", 0, 0, 0, ""},
                           {"\xA8\xE6", 0, 0, 0, ""},
                           {"Ma", 0, 0, 0, ""}}),
                  Typed(""));
    // The typed text is UTF-8 and the names are Windows-1251 bytes, so a match needs conversion as
    // well as case folding.
    EXPECT_EQ(rows.findTyped(GetParam().typed, GetParam().start), GetParam().row);
}

// From row 1, "mar" passes the Cyrillic name and stops at marta in row 2, while "mark" finds
// nothing up to row 4 and wraps to row 0. A start of 7 in five rows counts as 7 - 5 = 2, so "ma"
// finds marta and not Mark. Yo folds from A8 to B8, a step of 0x10 instead of the 0x20 of the
// other Cyrillic letters, so it needs a case of its own. A letter outside the code page makes the
// whole text match nothing, even though its first letter would.
INSTANTIATE_TEST_SUITE_P(PlayerRowsRules, TypeAheadTest,
                         testing::Values(TypeAheadCase{"LatinCaseFolded", "MAR", 0, 0},
                                         TypeAheadCase{"FromTheStartRow", "mar", 1, 2},
                                         TypeAheadCase{"WrapsRound", "mark", 1, 0},
                                         TypeAheadCase{"CyrillicCaseFolded", "вАр", 0, 1},
                                         TypeAheadCase{"CapitalYoFoundBySmall", "ёж", 0, 3},
                                         TypeAheadCase{"LongerThanEveryName", "marta!", 0, std::nullopt},
                                         TypeAheadCase{"OutsideTheCodePage", "m\u00F6", 0, std::nullopt},
                                         TypeAheadCase{"StartPastTheEndWraps", "ma", 7, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

// The search reads the caption as shown: row 2 answers to its new text and no longer to Alice.
TEST(PlayerRowsRules, TypeAheadSeesAnEditedCaption) {
    PlayerRows rows;
    rows.setTable(FirstPage(), Typed(""));
    rows.editCaption(2, "Zoe");
    EXPECT_EQ(rows.findTyped("zo", 0), std::optional<std::size_t>(2));
    EXPECT_EQ(rows.findTyped("ali", 0), std::nullopt);
}

// The column the rows are in order of, for the header's mark: set by a sort or a sorted fill, gone with an
// unsorted fill or a new table.
TEST(PlayerRowsRules, SortedByFollowsTheOrderShown) {
    PlayerRows rows;
    rows.setTable(FirstPage(), Typed(""));
    EXPECT_EQ(rows.sortedBy(), -1);
    rows.sort(2);
    EXPECT_EQ(rows.sortedBy(), 2);
    rows.sort(-1);
    EXPECT_EQ(rows.sortedBy(), 2) << "no column: the order stays";
    rows.fill(Typed("a"), 4);
    EXPECT_EQ(rows.sortedBy(), 4);
    rows.fill(Typed(""), -1);
    EXPECT_EQ(rows.sortedBy(), -1);
    // Sets a column first, so that the -1 below comes from the new table and not from the unsorted
    // fill above.
    rows.sort(0);
    rows.setTable(FirstPage(), Typed(""));
    EXPECT_EQ(rows.sortedBy(), -1);
}

} // namespace
