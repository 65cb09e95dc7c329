// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/columns.h"
#include "core/list/sorted_orders.h"
#include "core/players/player_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the player list shows and in which order: the filter rule and the column order,
// free of any widget so that every front end and the command share them, and they can be
// tested and fuzzed alone.
namespace varkon::list {

// The filter the list applies, decided once from the text the user typed.
struct NameFilter {
    enum class Kind { Bytes, Unrepresentable, MalformedUtf8 };
    Kind kind = Kind::Bytes;
    std::string lower; // for Bytes, the lower-cased Windows-1251 bytes a shown name holds; empty otherwise

    // Whether no name can hold the filter: a character Windows-1251 lacks, or malformed UTF-8.
    bool matchesNoName() const noexcept { return kind != Kind::Bytes; }
    bool operator==(const NameFilter&) const = default;
};

// The filter for a typed UTF-8 text: its Windows-1251 bytes lower-cased; Unrepresentable when a character has no byte in Windows-1251, MalformedUtf8 for a malformed sequence.
NameFilter FilterOfUtf8(std::string_view utf8);

// The players that passed one filter, in table order, with the filter and the table they were found in.
struct FilterMatch {
    NameFilter filter;
    std::uint64_t tableIdentity = 0; // PlayerTable::identity() of the table searched
    std::size_t tableSize = 0;       // its size() then
    RowIndexes rows;
};

// The players of stats whose lower-cased name holds the filter, in table order. previous, a match whose filter occurs in the new one, limits the search to its rows when it was made over this very table (same identity and size; any other is ignored), and lends its storage either way. Linear in the names searched and the filter.
FilterMatch MatchFilter(const players::PlayerTable& stats, const NameFilter& filter,
                        std::optional<FilterMatch> previous = std::nullopt);

// Gives a player's name text for sorting instead of the table's: player < stats.size().
using NameText = std::function<std::string_view(std::uint32_t player)>;

// The stable order of rows (player indexes of stats) by column, as positions into rows: 0 and 4 by the text order (unsigned bytes, a prefix first, empty texts last) on the lower-cased texts (the name from nameOf when set), 1-3 by the records' numbers greatest first; identity for any other column.
std::vector<std::uint32_t> SortedOrder(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                       int column, const NameText& nameOf = {});

// The threads a sort may take: another beside the caller's on a machine with two cores, or the caller's alone
// (for a caller who keeps the other core busy meanwhile).
enum class SortThreads { Two, One };

// SortedOrder written to order[0, rows.size()); order may be longer.
void WriteSortedOrder(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                      std::span<std::uint32_t> order, const NameText& nameOf = {},
                      SortThreads threads = SortThreads::Two);

// Whether ShownRows sorts by column: 0-4; with any other the rows stay in table order.
constexpr bool IsSortColumn(int column) noexcept {
    return IsColumn(column);
}

// Indexes of the players the list shows: those passing the filter in table order, then stably sorted by column 0-4 (-1 or any other column: table order).
RowIndexes ShownRows(const players::PlayerTable& stats, const NameFilter& filter, int sortColumn);

// ShownRows of a filter's match over stats, written over shown so that its storage is reused: the match's rows, stably sorted by column 0-4 (-1 or any other column: table order). With orders, the table's whole order by the column is taken from them, made there first when it is not kept and the match is not a small part of the table, and filtered by the match.
void ShownRows(const players::PlayerTable& stats, const FilterMatch& match, int sortColumn, RowIndexes& shown,
               SortedOrders* orders = nullptr);

} // namespace varkon::list
