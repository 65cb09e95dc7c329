#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varkon::players {

// One player as the status page lists them. Only AddStat fills a record, so the
// lower-cased name and the three decimal texts always agree with their sources.
struct TStat {
    std::string Name;
    std::string NameLower;
    std::int32_t Karma = 0;
    std::string KarmaText;
    std::int32_t Kills = 0;
    std::string KillsText;
    std::int32_t Fame = 0;
    std::string FameText;
    std::string Guild;
};

// The player table: the players of the last processed page, in page order.
using Stats = std::vector<TStat>;

// Appends one player to the end of the table, deriving NameLower and the three decimal texts.
void AddStat(Stats& stats, std::string name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
             std::string guild);

} // namespace varkon::players
