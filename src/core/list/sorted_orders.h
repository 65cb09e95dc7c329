// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/columns.h"
#include "core/players/player_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varkon::list {

// Player indexes in a list's order. A million of them are better in huge pages than in pages the system faults in
// one by one (see players::TableAllocator): a resized one's new elements are left unwritten.
using RowIndexes = std::vector<std::uint32_t, players::TableAllocator<std::uint32_t>>;

// The order of every player of one table by each column, each made when it is first asked for and kept while the
// table stands, so that sorting again, or filtering a sorted list, takes the kept order instead of sorting. Asked
// about another table (another identity or size), it drops what it kept.
class SortedOrders {
public:
    // The stable order of all players of stats by column 0-4, as player indexes: made on the first call for this table and column, kept after.
    std::span<const std::uint32_t> of(const players::PlayerTable& stats, int column);

    // Whether the order of stats by column is kept.
    bool holds(const players::PlayerTable& stats, int column) const noexcept;

    // Drops every kept order and gives back its memory.
    void clear() noexcept;

private:
    std::uint64_t m_tableIdentity = 0;
    std::size_t m_tableSize = 0;
    std::array<RowIndexes, kColumnCount> m_orders;
    std::array<bool, kColumnCount> m_kept{};
};

} // namespace varkon::list
