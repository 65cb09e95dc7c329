// SPDX-License-Identifier: MIT
#include "qt/window/friend_entries_model.h"

#include "core/window/window_layout.h"

#include <utility>

namespace varkon::app {

// Keeps a vector of friends and serves it to a Qt view as a table of two text columns, the name
// and when last seen. setEntries() replaces all the rows at once, so a row number holds good until
// the next replacement.
FriendEntriesModel::FriendEntriesModel(QObject* parent) : QAbstractTableModel(parent) {}

void FriendEntriesModel::setEntries(std::vector<window::FriendEntry> entries) {
    // The swap sits between the two reset calls so that views drop their indexes and selection for
    // the old rows.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int FriendEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int FriendEntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FriendEntriesModel::data(const QModelIndex& index, int role) const {
    // The row is checked here because entry() indexes the vector without a check.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    const window::FriendEntry& friendEntry = entry(index.row());
    return QString::fromStdString(index.column() == 0 ? friendEntry.name : friendEntry.seen);
}

QVariant FriendEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(section == 0 ? window::kFriendNameColumn : window::kFriendSeenColumn);
}

} // namespace varkon::app
