// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/list_rules.h"
#include "core/list/sorted_orders.h"
#include "core/players/player_table.h"
#include "core/players/table_allocator.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varkon::list {

// What the player list shows: the player table it owns and the shown rows as player indexes, so that a refill
// or a sort of a million rows moves only integers and a view asks for a cell's text only when it draws it. The
// filter, the order and the texts are the list's rules; this keeps their results between keystrokes (the last
// match narrows the next filter, the table's orders by column are kept) and the captions edited in place until
// the next refill.
class PlayerRows {
public:
    // Whether a player (a table index) that passes the filter is shown; an empty one shows them all.
    using RowKeep = std::function<bool(std::uint32_t player)>;

    // Takes a new table and shows it under filter and keep, sorted by sortColumn (-1: table order); edits, the match and the kept orders are dropped.
    void setTable(players::PlayerTable&& stats, const NameFilter& filter, int sortColumn = -1,
                  const RowKeep& keep = {});
    // Shows the players that pass filter and keep in table order, then sorted by sortColumn (-1: left in table order); edits are dropped.
    void fill(const NameFilter& filter, int sortColumn, const RowKeep& keep = {});
    // Whether sort(column) would move any row: false for fewer than two rows, a column outside 0-4, or rows already in the table's order by that column with no edited caption.
    bool sortMovesRows(int column) const noexcept;
    // Reorders the shown rows stably by column 0-4, edited captions included; rows and edits stay. Rows in table order take the table's kept order by the column.
    void sort(int column);

    // The number of shown rows.
    std::size_t size() const noexcept { return m_shown.size(); }
    // The player indexes of the shown rows, in display order; valid until the next change.
    std::span<const std::uint32_t> shown() const noexcept { return m_shown; }
    // The table index of the player at display row < size().
    std::uint32_t player(std::size_t row) const noexcept { return m_shown[row]; }
    // The display row of player, or nullopt when it is not shown; linear in size().
    std::optional<std::size_t> rowOf(std::uint32_t player) const noexcept;
    // The Windows-1251 text of the cell at display row < size() and column 0-4 (an edited caption replaces the name).
    std::string_view cellText(std::size_t row, int column) const;
    // Replaces the caption shown at display row < size() by Windows-1251 bytes, until the next fill.
    void editCaption(std::size_t row, std::string bytes);
    // The list's type-ahead: the first row from start on (wrapping round) whose shown name begins with the typed UTF-8 text, letters compared lower-cased as Windows-1251 lower-cases them; nullopt when none does, or the text has a character Windows-1251 lacks.
    std::optional<std::size_t> findTyped(std::string_view typedUtf8, std::size_t start) const;

    // The column the shown rows are sorted by, 0-4, or -1 when they are in table order.
    int sortedBy() const noexcept { return m_sortedBy; }
    // The table the rows come from.
    const players::PlayerTable& table() const noexcept { return m_stats; }
    // The blocks for the tables this list is given, so that a new table is written into memory an earlier one gave back.
    players::TableBlockCache& tableBlocks() noexcept { return m_tableBlocks; }

private:
    void show(const NameFilter& filter, int sortColumn, const RowKeep& keep);
    // Gives the match back the rows lent to m_shown; with keepShown, m_shown keeps a copy.
    void returnLentRows(bool keepShown);

    // Declared before the table, so that it outlives it.
    players::TableBlockCache m_tableBlocks;
    players::PlayerTable m_stats{&m_tableBlocks};
    // The players that passed the last filter, in table order: the rows before their sort. A filter that holds
    // the last one searches only their names.
    std::optional<FilterMatch> m_match;
    RowIndexes m_shown;
    // Rows left in table order are the match's own rows: lent to m_shown instead of copied, and given back
    // before the next filter or a sort.
    bool m_shownLentByMatch = false;
    std::unordered_map<std::uint32_t, std::string> m_captionEdits;
    // The table's orders by the columns sorted so far, kept until the next table.
    SortedOrders m_orders;
    // The order the shown rows are in: -1 table order, 0-4 the table's order by that column (equal rows in table
    // order), kOtherOrder a stable sort of an earlier order, or of edited captions.
    static constexpr int kOtherOrder = -2;
    int m_shownColumn = -1;
    int m_sortedBy = -1;
};

} // namespace varkon::list
