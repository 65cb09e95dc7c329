// SPDX-License-Identifier: MIT
#pragma once

#include "list/list_rules.h"
#include "players/player_table.h"
#include "players/table_allocator.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varkon::win {

// What the Windows list shows: the player table it owns and the shown rows as player indexes,
// so that a list view in owner-data mode asks for a cell's text only when it paints it. The
// filter, the order and the texts are the list's rules; this keeps their results between
// keystrokes (the last match narrows the next filter) and the captions edited in place until
// the next refill.
class PlayerRows {
public:
    // Takes a new table and shows it under filter in table order; edits are dropped.
    void setTable(players::PlayerTable&& stats, const list::NameFilter& filter);
    // Shows the players that pass filter, sorted by sortColumn (-1: table order); edits are dropped.
    void fill(const list::NameFilter& filter, int sortColumn);
    // Reorders the shown rows stably by column (0-4), edited captions included; rows and edits stay. Rows in
    // table order take the table's order by the column, made once per table and kept.
    void sort(int column);

    // The number of shown rows.
    std::size_t size() const noexcept { return m_shown.size(); }
    // The table index of the player at display row < size().
    std::uint32_t player(std::size_t row) const noexcept { return m_shown[row]; }
    // The display row of player, or nullopt when it is not shown; linear in size().
    std::optional<std::size_t> rowOf(std::uint32_t player) const noexcept;
    // The Windows-1251 text of the cell at display row < size() and column 0-4 (an edited caption replaces the name).
    std::string_view cellText(std::size_t row, int column) const;
    // Replaces the caption shown at display row < size() by Windows-1251 bytes, until the next fill.
    void editCaption(std::size_t row, std::string bytes);

    // The table the rows come from.
    const players::PlayerTable& table() const noexcept { return m_stats; }
    // The blocks for the tables this list is given, so that a new table reuses memory an earlier one gave back.
    players::TableBlockCache& tableBlocks() noexcept { return m_tableBlocks; }

private:
    void show(const list::NameFilter& filter, int sortColumn);

    // Declared before the table, so that it outlives it.
    players::TableBlockCache m_tableBlocks;
    players::PlayerTable m_stats{&m_tableBlocks};
    std::optional<list::FilterMatch> m_match;
    std::vector<std::uint32_t> m_shown;
    list::SortedOrders m_orders;
    // The column the shown rows are in the kept order of; -1 for table order, kOtherOrder for any other order.
    static constexpr int kOtherOrder = -2;
    int m_shownColumn = -1;
    std::unordered_map<std::uint32_t, std::string> m_captionEdits;
};

} // namespace varkon::win
