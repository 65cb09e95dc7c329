// SPDX-License-Identifier: MIT
#pragma once

#include "list/list_rules.h"
#include "players/player_table.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varkon::list {

// The rows of the player list: the player table it owns, shown through a vector of player
// indexes, so that a refill or a sort of a million rows moves only integers. Texts
// stay Windows-1251 bytes and are decoded only for the cells that are shown. A
// caption edited in place lives in this model until the next refill.
class PlayerListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // An empty table with no rows.
    explicit PlayerListModel(QObject* parent = nullptr);

    // Takes a new table and shows it in one reset, rows as fillList(filter, sortColumn) makes them; nothing reads the old table after the reset has begun.
    void setTable(players::PlayerTable&& stats, const NameFilter& filter = {}, int sortColumn = -1);

    // The player table the rows are taken from.
    const players::PlayerTable& table() const { return m_stats; }

    // The blocks for the tables this model is given (ParsePage's blocks), so that a new table is written into
    // memory an earlier one gave back.
    players::TableBlockCache& tableBlocks() { return m_tableBlocks; }

    // Rebuilds the rows from the table in one reset: players whose name passes the filter, in table order, then sorted by sortColumn (-1: left in table order); caption edits are dropped.
    void fillList(const NameFilter& filter, int sortColumn);

    // Reorders the shown rows stably by a column, edited captions included, from the table's kept order by it when the rows are in table order or in that order already; rows, edits and selection stay.
    void sortRows(int column);

    // The Windows-1251 text of a cell as shown: row < rowCount(), column 0-4 (an edited caption replaces the name).
    std::string_view cellText(int row, int column) const;

    // The index in the player table of the player at a display row < rowCount().
    std::uint32_t statIndex(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // The rows of fillList, edits dropped; inside a reset.
    void showRows(const NameFilter& filter, int sortColumn);
    // Gives the match back the rows lent to m_shown; with keepShown, m_shown keeps a copy.
    void returnLentRows(bool keepShown);
    // The stable order of the shown rows by a column: display rows, as SortedOrder gives them.
    std::vector<std::uint32_t> sortOrder(int column) const;
    // Puts the shown rows in the given order of their display rows.
    void applyOrder(const std::vector<std::uint32_t>& order);

    // Declared before the table, so that it outlives it.
    players::TableBlockCache m_tableBlocks;
    players::PlayerTable m_stats;
    // The players that passed the last filter, in table order: the rows before their sort. A filter that holds
    // the last one searches only their names.
    std::optional<FilterMatch> m_match;
    std::vector<std::uint32_t> m_shown;
    // Rows left in table order are the match's own rows: they are lent to m_shown instead of copied, and given
    // back before the next filter or a sort.
    bool m_shownLentByMatch = false;
    std::unordered_map<std::uint32_t, std::string> m_captionEdits;
    // The table's orders by the columns sorted so far, kept until the next table.
    SortedOrders m_orders;
    // The order the shown rows are in: -1 table order, 0-4 the table's order by that column (equal rows in table
    // order), kOtherOrder a stable sort of an earlier order, or of edited captions.
    static constexpr int kOtherOrder = -2;
    int m_shownColumn = -1;
};

} // namespace varkon::list
