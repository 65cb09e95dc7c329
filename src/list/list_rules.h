#pragma once

#include "players/player_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// What the player list shows and in which order: the filter rule and the column
// comparison, free of any widget so that they can be tested and fuzzed alone.
namespace varkon::list {

// List columns: the caption, then the four sub-items.
enum Column : int { NameColumn = 0, KarmaColumn = 1, KillsColumn = 2, FameColumn = 3, GuildColumn = 4 };
inline constexpr int kColumnCount = 5;

// The five texts of one list row, in column order.
struct RowTexts {
    std::string_view caption;
    std::string_view karma;
    std::string_view kills;
    std::string_view fame;
    std::string_view guild;
};

// The texts a player's row shows: Name, KarmaText, KillsText, FameText, Guild.
RowTexts RowTextsOf(const players::TStat& stat) noexcept;

// True when the (already lower-cased) filter is empty or occurs byte for byte in nameLower.
bool PassesFilter(std::string_view filterLower, std::string_view nameLower) noexcept;

// Indexes of the players that pass the filter, in table order; filterText is lower-cased here.
std::vector<std::uint32_t> FilterRows(const players::Stats& stats, std::string_view filterText);

// The text rule: unsigned byte order, a prefix before its extensions, empty texts after all others; -1, 0 or +1.
int CompareText(std::string_view a, std::string_view b) noexcept;

// Compares two rows by a column: 0 and 4 by the text rule on lower-cased texts, 1-3 greatest number first (0 when either is no number), any other column 0.
int CompareItems(const RowTexts& a, const RowTexts& b, int column);

// The text of one cell of a row: row < count, column 0-4.
using CellText = std::function<std::string_view(std::size_t row, int column)>;

// The stable order of rows 0..count-1 under CompareItems by column, each row's key read once (a number column's non-number rows keep their places); identity for any other column.
std::vector<std::uint32_t> SortedOrder(std::size_t count, int column, const CellText& cellText);

} // namespace varkon::list
