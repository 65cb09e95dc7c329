// SPDX-License-Identifier: MIT
#include "core/list/player_rows.h"

#include "core/list/columns.h"
#include "core/text/codepage1251.h"

#include <utility>

namespace varkon::list {

void PlayerRows::setTable(players::PlayerTable&& stats, const NameFilter& filter, int sortColumn, const RowKeep& keep) {
    // The match's rows go back to it first, so that nothing refers to the old table once it is replaced.
    returnLentRows(false);
    m_match.reset();
    m_orders.clear();
    m_stats = std::move(stats);
    show(filter, sortColumn, keep);
}

void PlayerRows::fill(const NameFilter& filter, int sortColumn, const RowKeep& keep) {
    show(filter, sortColumn, keep);
}

void PlayerRows::show(const NameFilter& filter, int sortColumn, const RowKeep& keep) {
    m_captionEdits.clear();
    returnLentRows(false);
    m_match = MatchFilter(m_stats, filter, std::move(m_match));
    if (keep) {
        // A part of the match: its rows in table order are no longer the shown ones, nor its kept orders.
        m_shown.clear();
        for (const std::uint32_t player : m_match->rows)
            if (keep(player)) m_shown.push_back(player);
        m_shownColumn = kOtherOrder;
        m_sortedBy = -1;
        if (IsSortColumn(sortColumn)) sort(sortColumn);
        return;
    }
    if (IsSortColumn(sortColumn)) {
        ShownRows(m_stats, *m_match, sortColumn, m_shown, &m_orders);
        m_shownColumn = sortColumn;
    } else {
        // The rows ShownRows would copy: a million of them are worth lending instead.
        m_shown.swap(m_match->rows);
        m_shownLentByMatch = true;
        m_shownColumn = -1;
    }
    m_sortedBy = m_shownColumn;
}

void PlayerRows::returnLentRows(bool keepShown) {
    if (!m_shownLentByMatch) return;
    if (keepShown)
        m_match->rows = m_shown;
    else
        m_match->rows.swap(m_shown);
    m_shownLentByMatch = false;
}

bool PlayerRows::sortMovesRows(int column) const noexcept {
    if (m_shown.size() < 2 || !IsSortColumn(column)) return false;
    const bool edited = column == NameColumn && !m_captionEdits.empty();
    return edited || m_shownColumn != column;
}

void PlayerRows::sort(int column) {
    if (!IsSortColumn(column)) return;
    // Rows already in this order, or too few to move, count as sorted by the column all the same.
    m_sortedBy = column;
    if (!sortMovesRows(column)) return;
    // The match keeps its rows in table order for the next filter; the shown ones are reordered.
    returnLentRows(true);
    const bool edited = column == NameColumn && !m_captionEdits.empty();
    if (!edited && m_shownColumn == -1) {
        // Rows in table order: the table's kept order gives what a stable sort of them would.
        ShownRows(m_stats, *m_match, column, m_shown, &m_orders);
        m_shownColumn = column;
        return;
    }
    m_shownColumn = kOtherOrder;
    NameText nameOf;
    if (!m_captionEdits.empty())
        nameOf = [this](std::uint32_t player) {
            const auto edit = m_captionEdits.find(player);
            return edit != m_captionEdits.end() ? std::string_view(edit->second) : m_stats[player].name;
        };
    const std::vector<std::uint32_t> order = SortedOrder(m_stats, m_shown, column, nameOf);
    RowIndexes sorted(order.size());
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
    if (column == NameColumn && !m_captionEdits.empty()) {
        const auto edit = m_captionEdits.find(player);
        if (edit != m_captionEdits.end()) return edit->second;
    }
    return ColumnText(m_stats[player], column);
}

void PlayerRows::editCaption(std::size_t row, std::string bytes) {
    m_captionEdits[m_shown[row]] = std::move(bytes);
}

std::optional<std::size_t> PlayerRows::findTyped(std::string_view typedUtf8, std::size_t start) const {
    if (m_shown.empty()) return std::nullopt;
    const text::Cp1251Encoding typed = text::EncodeCp1251Exactly(typedUtf8);
    if (typed.result != text::Cp1251Encoding::Result::Exact) return std::nullopt;
    const std::string prefix = text::LowerCase1251(typed.bytes);
    const std::size_t count = m_shown.size();
    start %= count;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t row = (start + step) % count;
        const std::string_view name = cellText(row, NameColumn);
        if (name.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = static_cast<char>(text::LowerByte1251(static_cast<unsigned char>(name[i]))) == prefix[i];
        if (same) return row;
    }
    return std::nullopt;
}

} // namespace varkon::list
