// SPDX-License-Identifier: MIT
#include "plain_filter.h"

#include "core/text/codepage1251.h"

#include <string>

namespace varkon::reference {

// An empty filter is found at position 0, so it passes even an empty name.
bool PassesFilter(std::string_view filterLower, std::string_view nameLower) noexcept {
    return nameLower.find(filterLower) != std::string_view::npos;
}

std::vector<std::uint32_t> FilterRows(const players::PlayerTable& stats, std::string_view filterCp1251) {
    // Lower-cased once for the whole table; the names already carry their lower-cased form, so
    // neither side is converted inside the loop.
    const std::string filterLower = text::LowerCase1251(filterCp1251);
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < stats.size(); ++i)
        if (PassesFilter(filterLower, stats[i].nameLower)) kept.push_back(static_cast<std::uint32_t>(i));
    return kept;
}

} // namespace varkon::reference
