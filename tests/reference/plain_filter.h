// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The filter rule done the plain way, one name at a time, for checking the list's
// searches against it.
namespace varkon::reference {

// True when the (already lower-cased) filter is empty or occurs byte for byte in nameLower.
bool PassesFilter(std::string_view filterLower, std::string_view nameLower) noexcept;

// Indexes of the players whose lower-cased name holds the lower-cased Windows-1251 filter, in table order.
std::vector<std::uint32_t> FilterRows(const players::PlayerTable& stats, std::string_view filterCp1251);

} // namespace varkon::reference
