#pragma once

#include "players/player_table.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace varkon::cli {

// Indexes of the players the list would show: those passing the filter (Windows-1251, any case), stably sorted by column 0-4, or in page order for -1.
std::vector<std::uint32_t> ShownRows(const players::Stats& stats, std::string_view filter, int sortColumn);

} // namespace varkon::cli
