// SPDX-License-Identifier: MIT
#pragma once

#include "core/window/window_state.h"

#include <QAbstractTableModel>

#include <vector>

namespace varkon::app {

// The friends dialog's rows: each friend's name and «в игре» or when last seen, as the window state lists them.
class FriendEntriesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit FriendEntriesModel(QObject* parent = nullptr);

    // Shows these friends in their order.
    void setEntries(std::vector<window::FriendEntry> entries);
    // The friend at row < rowCount().
    const window::FriendEntry& entry(int row) const { return m_entries[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<window::FriendEntry> m_entries;
};

} // namespace varkon::app
