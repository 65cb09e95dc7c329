// SPDX-License-Identifier: MIT
#pragma once

#include "core/window/window_state.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string_view>
#include <vector>

namespace varkon::list {

// The player list's rows as a Qt table model: a view of the window state's shown rows, which own the player
// table. A refill is one reset, a sort one layout change that keeps persistent indexes on their players. Texts
// stay Windows-1251 bytes and are decoded only for the cells that are shown. A friend's row answers the font role
// with a bold weight.
class PlayerListModel : public QAbstractTableModel, private window::WindowStateView {
    Q_OBJECT

public:
    // The rows of state, which must outlive the model.
    explicit PlayerListModel(window::WindowState& state, QObject* parent = nullptr);
    ~PlayerListModel() override;

    // The Windows-1251 text of a cell as shown: row < rowCount(), column 0-4 (an edited caption replaces the name).
    std::string_view cellText(int row, int column) const;
    // The index in the player table of the player at a display row < rowCount().
    std::uint32_t statIndex(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits a caption in place (the name column only), through the window state.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The list's type-ahead (MatchStartsWith on the names) follows the window state's rule; any other search is Qt's.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    void rowsAboutToChange(window::RowChange change) override;
    void rowsChanged(window::RowChange change) override;
    void friendsChanged() override;

    window::WindowState& m_state;
    // The players the persistent indexes stood on before a reorder.
    std::vector<std::uint32_t> m_before;
    QModelIndexList m_persistent;
};

} // namespace varkon::list
