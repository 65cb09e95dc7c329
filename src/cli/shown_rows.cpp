/*
 * Filters the players first and sorts only those kept. The sort works on places in the filtered
 * list, so its order is translated back to indexes into stats before it is returned.
 */
#include "cli/shown_rows.h"

#include "list/list_rules.h"

namespace varkon::cli {

std::vector<std::uint32_t> ShownRows(const players::Stats& stats, std::string_view filter, int sortColumn) {
    const std::vector<std::uint32_t> kept = list::FilterRows(stats, filter);
    if (sortColumn < 0) return kept;
    const std::vector<std::uint32_t> order =
        list::SortedOrder(kept.size(), sortColumn, [&](std::size_t row, int column) -> std::string_view {
            const list::RowTexts texts = list::RowTextsOf(stats[kept[row]]);
            switch (column) {
            case list::NameColumn: return texts.caption;
            case list::KarmaColumn: return texts.karma;
            case list::KillsColumn: return texts.kills;
            case list::FameColumn: return texts.fame;
            default: return texts.guild;
            }
        });
    std::vector<std::uint32_t> shown(order.size());
    // With kept {2, 5, 9} and order {1, 2, 0}, shown becomes {5, 9, 2}.
    for (std::size_t i = 0; i < order.size(); ++i) shown[i] = kept[order[i]];
    return shown;
}

} // namespace varkon::cli
