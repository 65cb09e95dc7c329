// SPDX-License-Identifier: MIT
#include "win/player_rows.h"

#include "list/columns.h"

#include <utility>

namespace varkon::win {

// Keeps the shown rows as table indexes and rebuilds or reorders them on request. A new table or
// filter goes through show(), which drops the edited captions, then matches and orders the
// players; sort() rearranges that result and leaves the edits alone. m_shownColumn remembers which
// order the rows are in, so that sort() can tell when the table's kept order may be reused.
void PlayerRows::setTable(players::PlayerTable&& stats, const list::NameFilter& filter) {
    // The old match belongs to the old table, so it must not narrow the filter run on the new one.
    m_match.reset();
    m_stats = std::move(stats);
    show(filter, -1);
}

void PlayerRows::fill(const list::NameFilter& filter, int sortColumn) {
    show(filter, sortColumn);
}

void PlayerRows::show(const list::NameFilter& filter, int sortColumn) {
    m_captionEdits.clear();
    m_match = list::MatchFilter(m_stats, filter, std::move(m_match));
    list::ShownRows(m_stats, *m_match, sortColumn, m_shown, &m_orders);
    m_shownColumn = list::IsSortColumn(sortColumn) ? sortColumn : -1;
}

void PlayerRows::sort(int column) {
    if (m_shown.size() < 2 || !list::IsSortColumn(column)) return;
    // Edited captions are not in the table, so its kept order by name does not fit them.
    const bool edited = column == list::NameColumn && !m_captionEdits.empty();
    if (!edited && (m_shownColumn == -1 || m_shownColumn == column)) {
        // Rows in table order, or in this column's order already: the table's kept order gives what a stable sort
        // of them would.
        if (m_shownColumn != column) list::ShownRows(m_stats, *m_match, column, m_shown, &m_orders);
        m_shownColumn = column;
        return;
    }
    // Rows sorted by column 2 and then by column 1 keep column 2's order among ties, which no kept
    // order describes.
    m_shownColumn = kOtherOrder;
    list::NameText nameOf;
    if (!m_captionEdits.empty())
        nameOf = [this](std::uint32_t player) {
            const auto edit = m_captionEdits.find(player);
            return edit != m_captionEdits.end() ? std::string_view(edit->second) : m_stats[player].name;
        };
    const std::vector<std::uint32_t> order = list::SortedOrder(m_stats, m_shown, column, nameOf);
    std::vector<std::uint32_t> sorted(order.size());
    // order holds positions in m_shown: {2, 0, 1} over players {7, 4, 9} gives {9, 7, 4}.
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = m_shown[order[i]];
    m_shown.swap(sorted);
}

std::optional<std::size_t> PlayerRows::rowOf(std::uint32_t player) const noexcept {
    for (std::size_t row = 0; row < m_shown.size(); ++row)
        if (m_shown[row] == player) return row;
    return std::nullopt;
}

std::string_view PlayerRows::cellText(std::size_t row, int column) const {
    const std::uint32_t player = m_shown[row];
    if (column == list::NameColumn && !m_captionEdits.empty()) {
        const auto edit = m_captionEdits.find(player);
        if (edit != m_captionEdits.end()) return edit->second;
    }
    return list::ColumnText(m_stats[player], column);
}

void PlayerRows::editCaption(std::size_t row, std::string bytes) {
    m_captionEdits[m_shown[row]] = std::move(bytes);
}

} // namespace varkon::win
