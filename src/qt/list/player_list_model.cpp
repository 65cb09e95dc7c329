// SPDX-License-Identifier: MIT
#include "qt/list/player_list_model.h"

#include "core/list/columns.h"
#include "qt/list/row_shading.h"
#include "qt/text/qstring1251.h"

#include <QBrush>
#include <QFont>

#include <unordered_map>

namespace varkon::list {

// Presents the window state's rows to Qt's item views without a copy of its own: reads are passed
// to the state, and caption edits go back to it. The state announces a change with
// rowsAboutToChange() and completes it with rowsChanged(); the two must come as a pair with the
// same kind of change, since the first opens a reset or layout change that the second closes. For
// a reorder, the first call notes the player under each persistent index and the second finds that
// player's new row.
PlayerListModel::PlayerListModel(window::WindowState& state, QObject* parent)
    : QAbstractTableModel(parent), m_state(state) {
    m_state.addView(this);
}

PlayerListModel::~PlayerListModel() {
    // The state must not keep calling a model that is gone.
    m_state.removeView(this);
}

void PlayerListModel::rowsAboutToChange(window::RowChange change) {
    if (change == window::RowChange::Refill) {
        beginResetModel();
        return;
    }
    // This goes out before the persistent indexes are read, because listeners such as a selection
    // model may create some in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_persistent = persistentIndexList();
    m_before.clear();
    // Entry i is the player under persistent index i; a player repeats when several columns of its
    // row are held.
    for (const QModelIndex& old : m_persistent) m_before.push_back(statIndex(old.row()));
}

void PlayerListModel::friendsChanged() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::FontRole});
}

void PlayerListModel::rowsChanged(window::RowChange change) {
    if (change == window::RowChange::Refill) {
        endResetModel();
        return;
    }
    if (!m_persistent.isEmpty()) {
        const PlayerRows& rows = m_state.rows();
        std::unordered_map<std::uint32_t, int> newRowOf;
        newRowOf.reserve(m_before.size());
        // One bit a player marks those the persistent indexes stand on, so that the walk over the shown rows asks
        // the map only about them.
        std::vector<std::uint64_t> marked((rows.table().size() + 63) / 64, 0);
        for (const std::uint32_t player : m_before) {
            // A player that is no longer shown keeps -1, which makes its persistent index invalid
            // below. Repeated players are entered once.
            newRowOf.emplace(player, -1);
            // Player 70, for example, sets bit 6 of word 1.
            marked[player / 64] |= std::uint64_t{1} << (player % 64);
        }
        const auto shown = rows.shown();
        for (std::size_t row = 0; row < shown.size(); ++row) {
            const std::uint32_t player = shown[row];
            if (((marked[player / 64] >> (player % 64)) & 1) != 0) newRowOf[player] = static_cast<int>(row);
        }
        QModelIndexList moved;
        moved.reserve(m_persistent.size());
        // The new list keeps the order of the old one, since Qt pairs the two by position. Columns
        // stay as they were.
        for (qsizetype i = 0; i < m_persistent.size(); ++i)
            moved.append(index(newRowOf[m_before[static_cast<std::size_t>(i)]], m_persistent[i].column()));
        // Must precede layoutChanged, whose listeners read the persistent indexes.
        changePersistentIndexList(m_persistent, moved);
    }
    m_persistent.clear();
    m_before.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::string_view PlayerListModel::cellText(int row, int column) const {
    return m_state.rows().cellText(static_cast<std::size_t>(row), column);
}

std::uint32_t PlayerListModel::statIndex(int row) const {
    return m_state.rows().player(static_cast<std::size_t>(row));
}

int PlayerListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_state.rows().size());
}

int PlayerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlayerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text::FromCp1251(cellText(index.row(), index.column()));
    // The shade follows the display row and not the player, so a sort leaves the pattern in place.
    case Qt::BackgroundRole: return QBrush(RowBackground(index.row()));
    case Qt::FontRole: {
        // Only the weight: the rest comes from the view's font.
        if (!m_state.isFriendRow(static_cast<std::size_t>(index.row()))) return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default: return {};
    }
}

QVariant PlayerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions are UTF-8, unlike the cell texts, and are passed with their length because a
    // string_view need not end in a null.
    const std::string_view caption = kColumns[static_cast<std::size_t>(section)].caption;
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

Qt::ItemFlags PlayerListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The same column test stands in setData(); the two have to agree for an editor's text to be
    // accepted.
    if (index.isValid() && index.column() == NameColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

bool PlayerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != NameColumn || index.row() >= rowCount())
        return false;
    m_state.editCaption(static_cast<std::size_t>(index.row()), value.toString().toStdString());
    // Both roles are named because data() answers them with the same text.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QModelIndexList PlayerListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                       Qt::MatchFlags flags) const {
    const bool typeAhead = role == Qt::DisplayRole && hits == 1 && start.isValid() &&
                           (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith && (flags & Qt::MatchRecursive) == 0;
    if (!typeAhead) return QAbstractTableModel::match(start, role, value, hits, flags);
    const std::size_t from = static_cast<std::size_t>(start.row());
    // The search may come back round to an earlier row: from row 5 a hit in row 2 counts with
    // MatchWrap and is dropped without it.
    const auto row = m_state.rows().findTyped(value.toString().toStdString(), from);
    // Without MatchWrap the search stops at the last row.
    if (!row || ((flags & Qt::MatchWrap) == 0 && *row < from)) return {};
    return {index(static_cast<int>(*row), start.column())};
}

} // namespace varkon::list
