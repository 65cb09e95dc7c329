// SPDX-License-Identifier: MIT
#include "list/player_list_model.h"

#include "list/row_shading.h"
#include "text/qstring1251.h"

#include <QBrush>

#include <utility>

namespace varkon::list {

// Keeps the player table and a vector of player indexes, m_shown, that says which player stands on
// each display row; cell texts, sorts and caption edits reach the table through it. A refill
// filters into m_match and then either has ShownRows write sorted rows into m_shown or lends it
// the match's own rows. While they are lent, returnLentRows has to run before m_match is searched
// or read again. m_shownColumn tells a later sort whether the table's kept orders still apply.
PlayerListModel::PlayerListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PlayerListModel::setTable(players::PlayerTable&& stats, const NameFilter& filter, int sortColumn) {
    beginResetModel();
    m_stats = std::move(stats);
    // The match and the kept orders index the old table, so both are dropped. The lent flag is
    // cleared too, or returnLentRows would reach into the match just dropped.
    m_match.reset();
    m_orders.clear();
    m_shownLentByMatch = false;
    showRows(filter, sortColumn);
    endResetModel();
}

void PlayerListModel::fillList(const NameFilter& filter, int sortColumn) {
    beginResetModel();
    showRows(filter, sortColumn);
    endResetModel();
}

void PlayerListModel::showRows(const NameFilter& filter, int sortColumn) {
    m_captionEdits.clear();
    // While rows are lent, m_match->rows holds what m_shown had before the swap. The real rows
    // must be back before the match serves as previous, or a narrower filter would search the
    // wrong players.
    returnLentRows(false);
    m_match = MatchFilter(m_stats, filter, std::move(m_match));
    m_shownColumn = IsSortColumn(sortColumn) ? sortColumn : -1;
    if (IsSortColumn(sortColumn)) {
        ShownRows(m_stats, *m_match, sortColumn, m_shown, &m_orders);
    } else {
        // The rows ShownRows would copy: a million of them are worth lending instead.
        m_shown.swap(m_match->rows);
        m_shownLentByMatch = true;
    }
}

void PlayerListModel::returnLentRows(bool keepShown) {
    if (!m_shownLentByMatch) return;
    if (keepShown)
        m_match->rows = m_shown;
    else
        m_match->rows.swap(m_shown);
    m_shownLentByMatch = false;
}

void PlayerListModel::sortRows(int column) {
    if (m_shown.size() < 2) return;
    // The kept orders come from the table's names, and edits live outside the table, so a name
    // sort with edits compares texts afresh even if the list is already sorted by name.
    const bool edited = column == NameColumn && !m_captionEdits.empty();
    // The rows are in this column's kept order already: a second click changes nothing.
    if (IsSortColumn(column) && !edited && m_shownColumn == column) return;
    // The match keeps its rows in table order for the next filter; the shown ones are reordered.
    returnLentRows(true);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::uint32_t> before;
    // Read after the signal, because selection models and proxies make persistent indexes in
    // answer to it.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) before = m_shown;

    if (IsSortColumn(column) && !edited && (m_shownColumn == -1 || m_shownColumn == column)) {
        // Rows in table order, or in this column's order already: the table's kept order gives what a stable sort
        // of them would.
        ShownRows(m_stats, *m_match, column, m_shown, &m_orders);
        m_shownColumn = column;
    } else if (IsSortColumn(column)) {
        // A stable sort of what is shown keeps the earlier order among equal rows: sorted by karma
        // and then by guild, members of one guild stay in karma order.
        applyOrder(sortOrder(column));
        m_shownColumn = kOtherOrder;
    }

    if (!persistent.isEmpty()) {
        std::unordered_map<std::uint32_t, int> newRowOf;
        newRowOf.reserve(static_cast<std::size_t>(persistent.size()));
        // One bit a player marks those the persistent indexes stand on, so that the walk over the shown rows asks
        // the map only about them.
        std::vector<std::uint64_t> marked((m_stats.size() + 63) / 64, 0);
        for (const QModelIndex& old : persistent) {
            const std::uint32_t player = before[static_cast<std::size_t>(old.row())];
            // Indexes on several cells of one row share a single entry. Player 70 is marked as bit
            // 6 of word 1.
            newRowOf.emplace(player, -1);
            marked[player / 64] |= std::uint64_t{1} << (player % 64);
        }
        for (std::size_t row = 0; row < m_shown.size(); ++row) {
            const std::uint32_t player = m_shown[row];
            if (((marked[player / 64] >> (player % 64)) & 1) != 0) newRowOf[player] = static_cast<int>(row);
        }
        QModelIndexList moved;
        moved.reserve(persistent.size());
        // Built in the order of persistent, since changePersistentIndexList pairs the two lists by
        // position; the row changes and the column stays.
        for (const QModelIndex& old : persistent)
            moved.append(index(newRowOf[before[static_cast<std::size_t>(old.row())]], old.column()));
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<std::uint32_t> PlayerListModel::sortOrder(int column) const {
    NameText nameOf;
    if (!m_captionEdits.empty())
        nameOf = [this](std::uint32_t player) {
            const auto edit = m_captionEdits.find(player);
            return edit != m_captionEdits.end() ? std::string_view(edit->second) : m_stats[player].name;
        };
    return SortedOrder(m_stats, m_shown, column, nameOf);
}

// order[i] is the display row that moves to row i, one entry for each shown row: players 7, 3, 9
// with order 2, 0, 1 become 9, 7, 3.
void PlayerListModel::applyOrder(const std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = m_shown[order[i]];
    m_shown.swap(sorted);
}

// An edited caption is returned as a view into m_captionEdits, so it must not be kept past another
// edit of that cell or a refill.
std::string_view PlayerListModel::cellText(int row, int column) const {
    const std::uint32_t player = m_shown[static_cast<std::size_t>(row)];
    if (column == NameColumn && !m_captionEdits.empty()) {
        const auto edit = m_captionEdits.find(player);
        if (edit != m_captionEdits.end()) return edit->second;
    }
    return ColumnText(m_stats[player], column);
}

std::uint32_t PlayerListModel::statIndex(int row) const {
    return m_shown[static_cast<std::size_t>(row)];
}

int PlayerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int PlayerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlayerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text::FromCp1251(cellText(index.row(), index.column()));
    // Shaded by display row, not by player, so the pattern stays put when a sort moves the
    // players.
    case Qt::BackgroundRole: return QBrush(RowBackground(index.row()));
    default: return {};
    }
}

QVariant PlayerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::string_view caption = kColumns[static_cast<std::size_t>(section)].caption;
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

Qt::ItemFlags PlayerListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NameColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

bool PlayerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != NameColumn || index.row() >= rowCount())
        return false;
    // Keyed by player, not by row, so that the edit follows its player through a sort. The table
    // keeps its own name, and the row is not filtered or sorted again here.
    m_captionEdits[statIndex(index.row())] = text::ToCp1251(value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

} // namespace varkon::list
