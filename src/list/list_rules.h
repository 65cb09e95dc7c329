// SPDX-License-Identifier: MIT
#pragma once

#include "players/player_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the player list shows and in which order: the filter rule and the column
// comparison, free of any widget so that they can be tested and fuzzed alone.
namespace varkon::list {

// List columns: the caption, then the four sub-items.
enum Column : int { NameColumn = 0, KarmaColumn = 1, KillsColumn = 2, FameColumn = 3, GuildColumn = 4 };
inline constexpr int kColumnCount = 5;

// The text a player's row shows in a column: name, karma, kills, fame and guild texts for 0-4; "" for any other.
std::string_view ColumnText(const players::PlayerRecord& stat, int column) noexcept;

// True when the (already lower-cased) filter is empty or occurs byte for byte in nameLower; linear in both.
bool PassesFilter(std::string_view filterLower, std::string_view nameLower) noexcept;

// Indexes of the players that pass the filter, in table order; filterText is lower-cased here.
std::vector<std::uint32_t> FilterRows(const players::PlayerTable& stats, std::string_view filterText);

// The players that passed one filter, in table order, and that filter lower-cased.
struct FilterMatch {
    std::string filterLower;
    std::vector<std::uint32_t> rows;
};

// FilterRows as a FilterMatch; previous, a match over the same stats whose filter occurs in the new one, limits the search to its rows with the same result, and lends its storage. Linear in the names searched and the filter.
FilterMatch MatchFilter(const players::PlayerTable& stats, std::string_view filterText,
                        std::optional<FilterMatch> previous = std::nullopt);

// The text rule: unsigned byte order, a prefix before its extensions, empty texts after all others; -1, 0 or +1.
int CompareText(std::string_view a, std::string_view b) noexcept;

// The text of one cell of a row: row < count, column 0-4.
using CellText = std::function<std::string_view(std::size_t row, int column)>;

// The stable order of rows 0..count-1 by column, each row's key read once: 0 and 4 by the text rule on lower-cased texts, 1-3 greatest number first (a non-number row keeps its place); identity for any other column.
std::vector<std::uint32_t> SortedOrder(std::size_t count, int column, const CellText& cellText);

// Whether ShownRows sorts by column: 0-4; with any other the rows stay in table order.
constexpr bool IsSortColumn(int column) noexcept {
    return column >= 0 && column < kColumnCount;
}

// Indexes of the players the list shows: those passing the filter (Windows-1251, any case) in table order, then stably sorted by column 0-4 (-1 or any other column: table order).
std::vector<std::uint32_t> ShownRows(const players::PlayerTable& stats, std::string_view filterText, int sortColumn);

// ShownRows of a filter's match over stats, written over shown so that its storage is reused: the match's rows, stably sorted by column 0-4 (-1 or any other column: table order).
void ShownRows(const players::PlayerTable& stats, const FilterMatch& match, int sortColumn,
               std::vector<std::uint32_t>& shown);

} // namespace varkon::list
