// SPDX-License-Identifier: MIT
#include "list/list_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::players::PlayerTable;

// Page order: 0 bob, 1 "", 2 Alice, 3 Mark, 4 ARTHUR, 5 Ёжик, 6 ёлка.
PlayerTable ListStats() {
    // Names and guilds are bytes of the one-byte Cyrillic code page, while the filters below are
    // UTF-8. The kills rise with the row index, so sorting by them exactly reverses the page
    // order.
    PlayerTable stats;
    varkon::players::AddPlayer(stats, "bob", 5, 1, 10, "Guards");
    varkon::players::AddPlayer(stats, "", -3, 2, 10, "");
    varkon::players::AddPlayer(stats, "Alice", 12, 3, 30, "\xC2\xEE\xEB\xEA\xE8");
    varkon::players::AddPlayer(stats, "Mark", 5, 4, 20, "guards");
    varkon::players::AddPlayer(stats, "ARTHUR", 0, 5, 20, "");
    varkon::players::AddPlayer(stats, "\xA8\xE6\xE8\xEA", 7, 6, 40, "\xE2\xEE\xEB\xEA\xE8");
    varkon::players::AddPlayer(stats, "\xB8\xEB\xEA\xE0", 5, 7, 10, "\xA8\xEB\xEA\xE8");
    return stats;
}

struct ShownCase {
    const char* name;
    std::string filter; // as typed, UTF-8
    int sortColumn;
    std::vector<std::uint32_t> rows;
};

std::ostream& operator<<(std::ostream& out, const ShownCase& c) {
    return out << c.name;
}

class ShownRowsTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownRowsTest, FiltersThenSortsStably) {
    const ShownCase& c = GetParam();
    // The filter has to be converted to the table's code page first; its UTF-8 bytes would not
    // match the names.
    EXPECT_EQ(varkon::list::ShownRows(ListStats(), varkon::list::FilterOfUtf8(c.filter), c.sortColumn), c.rows);
}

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

} // namespace
