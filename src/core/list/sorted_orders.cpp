// SPDX-License-Identifier: MIT
#include "core/list/sorted_orders.h"

#include "core/list/list_rules.h"

#include <numeric>

namespace varkon::list {

// Makes each column's order on first request and hands out views into the kept arrays, so a span
// from of() dangles after clear() or a call with another table.
std::span<const std::uint32_t> SortedOrders::of(const players::PlayerTable& stats, int column) {
    if (stats.identity() != m_tableIdentity || stats.size() != m_tableSize) {
        clear();
        m_tableIdentity = stats.identity();
        m_tableSize = stats.size();
    }
    const auto index = static_cast<std::size_t>(column);
    if (!m_kept[index]) {
        // Every player, in table order: the positions of the order are the players themselves.
        RowIndexes all(stats.size());
        std::iota(all.begin(), all.end(), 0u);
        m_orders[index].resize(stats.size());
        WriteSortedOrder(stats, all, column, m_orders[index]);
        // Set last, so that an exception while allocating or sorting makes the next call sort
        // again.
        m_kept[index] = true;
    }
    return m_orders[index];
}

bool SortedOrders::holds(const players::PlayerTable& stats, int column) const noexcept {
    // The range check comes first, so a bad column never indexes m_kept.
    return IsColumn(column) && stats.identity() == m_tableIdentity && stats.size() == m_tableSize &&
           m_kept[static_cast<std::size_t>(column)];
}

void SortedOrders::clear() noexcept {
    // Swapping with an empty temporary frees the storage; the vector's own clear() would keep its
    // capacity.
    for (RowIndexes& order : m_orders) RowIndexes().swap(order);
    m_kept.fill(false);
    m_tableIdentity = 0;
    m_tableSize = 0;
}

} // namespace varkon::list
