// SPDX-License-Identifier: MIT
#include "core/list/list_rules.h"

#include "compare_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using varkon::players::PlayerTable;

// Page order: 0 bob, 1 "", 2 Alice, 3 Mark, 4 ARTHUR, 5 Ёжик, 6 ёлка.
PlayerTable ListStats() {
    // Kills rise with the page index, so sorting by kills must give the exact reverse of page
    // order. Karma 5 occurs three times and fame 10 and 20 repeat, which lets the cases see
    // whether equal rows keep their order.
    PlayerTable stats;
    varkon::players::AddPlayer(stats, "bob", 5, 1, 10, "Guards");
    varkon::players::AddPlayer(stats, "", -3, 2, 10, "");
    varkon::players::AddPlayer(stats, "Alice", 12, 3, 30, "\xC2\xEE\xEB\xEA\xE8");
    // This guild differs from bob's only in case, so the two tie when sorted by guild and stay in
    // page order.
    varkon::players::AddPlayer(stats, "Mark", 5, 4, 20, "guards");
    varkon::players::AddPlayer(stats, "ARTHUR", 0, 5, 20, "");
    varkon::players::AddPlayer(stats, "\xA8\xE6\xE8\xEA", 7, 6, 40, "\xE2\xEE\xEB\xEA\xE8");
    // The guild order goes by byte value, not by the alphabet: this guild's first letter has a
    // lower code than that of rows 2 and 5, so row 6 is expected before them.
    varkon::players::AddPlayer(stats, "\xB8\xEB\xEA\xE0", 5, 7, 10, "\xA8\xEB\xEA\xE8");
    return stats;
}

struct ShownCase {
    const char* name;
    std::string filter; // as typed, UTF-8
    // Columns 0 to 4 are name, karma, kills, fame and guild; -1 and 5 both leave the rows in page
    // order.
    int sortColumn;
    // Indexes into the unfiltered table, in the order shown, not positions within the filtered
    // list.
    std::vector<std::uint32_t> rows;
};

// Makes GoogleTest print the case's name instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ShownCase& c) {
    return out << c.name;
}

class ShownRowsTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownRowsTest, FiltersThenSortsStably) {
    const ShownCase& c = GetParam();
    // The filter is converted from UTF-8 first, since the table holds its texts in a single-byte
    // code page.
    const varkon::list::RowIndexes shown =
        varkon::list::ShownRows(ListStats(), varkon::list::FilterOfUtf8(c.filter), c.sortColumn);
    EXPECT_EQ(std::vector<std::uint32_t>(shown.begin(), shown.end()), c.rows);
}

// "Ar" must find Mark and ARTHUR but not bob, whose guild "Guards" contains the same letters: only
// names are searched. Names and guilds sort upwards with empty ones last, numbers sort downwards.
// A filter that cannot be converted shows no rows at all, unlike the empty filter, which shows
// every row.
const ShownCase kShownCases[] = {
    {"AllInPageOrder", "", -1, {0, 1, 2, 3, 4, 5, 6}},   {"FilterIgnoresCaseAndGuild", "Ar", -1, {3, 4}},
    {"CyrillicCapitalFilter", "Ё", -1, {5, 6}},          {"NothingPasses", "zz", 1, {}},
    {"ByNameEmptyLast", "", 0, {2, 4, 0, 3, 5, 6, 1}},   {"ByKarmaEqualKeepPageOrder", "", 1, {2, 5, 0, 3, 6, 4, 1}},
    {"ByKills", "", 2, {6, 5, 4, 3, 2, 1, 0}},           {"ByFame", "", 3, {5, 2, 3, 4, 0, 1, 6}},
    {"ByGuildEmptyLast", "", 4, {0, 3, 6, 2, 5, 1, 4}},  {"FilteredRowsKeepTheirTableIndexes", "a", 2, {4, 3, 2}},
    {"CyrillicFilterSortedByKills", "к", 2, {6, 5}},     {"ColumnFiveKeepsPageOrder", "a", 5, {2, 3, 4}},
    {"OutsideTheCodePageShowsNothing", "\u00F6", 0, {}}, {"MalformedShowsNothing", "\xD0", -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShownRowsTest, testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random players whose texts share prefixes of eight bytes and more, differ in case and hold NUL and high bytes,
// with numbers at the limits and many equal ones.
PlayerTable RandomStats(std::size_t players, unsigned seed) {
    // The standard fixes this generator's sequence, and taking remainders instead of using a
    // library distribution keeps the table the same with every standard library.
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // The NUL piece is built by length, because a plain literal would end at the NUL and give an
    // empty string.
    const std::vector<std::string> pieces = {"",     "a",       "A",      "abcdefgh", "ABCDEFGH", std::string(1, '\0'),
                                             "\xA8", "\xB8",    "\xC0",   "\xE0",     "\xFF",     "z",
                                             " ",    "knights", "KNIGHTS"};
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus sign is applied.
    const std::vector<std::int32_t> numbers = {0, 1, -1, 5, 12, -3, 2147483647, -2147483647 - 1, 1500, 7};
    const auto text = [&] {
        std::string t;
        // Joins none to three pieces, so empty texts and long shared beginnings both turn up
        // often.
        for (std::size_t i = below(4); i > 0; --i) t += pieces[below(pieces.size())];
        return t;
    };
    const auto number = [&] {
        // About a third of the numbers are arbitrary 32-bit values; the rest come from ten fixed
        // ones, which makes ties common.
        return below(3) == 0 ? static_cast<std::int32_t>(random()) : numbers[below(numbers.size())];
    };
    PlayerTable stats;
    for (std::size_t i = 0; i < players; ++i) {
        // Each value is drawn in a statement of its own: the order in which arguments are
        // evaluated is unspecified, so drawing them all inside the call could give another table
        // for the same seed.
        const std::string name = text();
        const std::int32_t karma = number();
        const std::int32_t kills = number();
        const std::int32_t fame = number();
        varkon::players::AddPlayer(stats, name, karma, kills, fame, text());
    }
    return stats;
}

// The rows stably sorted by the plain comparison of their texts.
std::vector<std::uint32_t> PlainSort(const PlayerTable& stats, std::span<const std::uint32_t> kept, int column) {
    std::vector<std::uint32_t> rows(kept.begin(), kept.end());
    // Rows that compare equal stay in the order of kept, so kept has to be in page order for ties
    // to end up in page order.
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        return varkon::reference::CompareItems(varkon::reference::RowTextsOf(stats[a]),
                                               varkon::reference::RowTextsOf(stats[b]), column) < 0;
    });
    return rows;
}

// Filters typed one after another over a table with its kept orders: every step, sorted by each column, is what a
// plain stable sort of the filter's rows gives, whether the order was kept, made for the step, or not used.
TEST(ShownRowsWithKeptOrders, AreThePlainSortOfTheFilteredRows) {
    const PlayerTable stats = RandomStats(3000, 20261215);
    // Lives outside both loops, so orders made for one filter are still there when the next is
    // tried.
    varkon::list::SortedOrders orders;
    for (const char* typed : {"", "a", "ab", "\xD0\x81", "k", "zz", "\xC3\xB6", " "}) {
        const varkon::list::FilterMatch match = varkon::list::MatchFilter(stats, varkon::list::FilterOfUtf8(typed));
        for (int column = 0; column < varkon::list::kColumnCount; ++column) {
            SCOPED_TRACE("filter '" + std::string(typed) + "', column " + std::to_string(column));
            // Built from the match's own rows, so this checks the sorting and takes the filter's
            // result as given.
            const std::vector<std::uint32_t> expected = PlainSort(stats, match.rows, column);
            varkon::list::RowIndexes shown;
            varkon::list::ShownRows(stats, match, column, shown, &orders);
            EXPECT_EQ(std::vector<std::uint32_t>(shown.begin(), shown.end()), expected);
            // The same call without the kept orders must replace what shown held and come to the
            // same rows.
            varkon::list::ShownRows(stats, match, column, shown);
            EXPECT_EQ(std::vector<std::uint32_t>(shown.begin(), shown.end()), expected);
        }
    }
}

TEST(SortedOrders, KeptWhileTheTableStandsAndDroppedForAnother) {
    const PlayerTable stats = RandomStats(500, 7);
    varkon::list::SortedOrders orders;
    EXPECT_FALSE(orders.holds(stats, 1));
    const std::span<const std::uint32_t> first = orders.of(stats, 1);
    std::vector<std::uint32_t> all(stats.size());
    // Lists every row, 0 to 499; it serves for the second table too, which has as many players.
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(first.begin(), first.end()), PlainSort(stats, all, 1));
    EXPECT_TRUE(orders.holds(stats, 1));
    // Orders are made per column: asking for column 1 must not make one for column 0.
    EXPECT_FALSE(orders.holds(stats, 0));
    EXPECT_EQ(orders.of(stats, 1).data(), first.data()) << "asked again, the kept order is given, not a new one";

    // Only the contents differ, so an order recognised by the table's size alone would be wrongly
    // reused here.
    const PlayerTable other = RandomStats(500, 8);
    EXPECT_FALSE(orders.holds(other, 1)) << "another table of the same size";
    // Asking for another table's order drops the earlier ones, so the first span must not be read
    // from here on.
    const std::span<const std::uint32_t> second = orders.of(other, 1);
    EXPECT_EQ(std::vector<std::uint32_t>(second.begin(), second.end()), PlainSort(other, all, 1));
    EXPECT_FALSE(orders.holds(stats, 1)) << "the first table's orders were dropped";

    orders.clear();
    EXPECT_FALSE(orders.holds(other, 1));
}

} // namespace
