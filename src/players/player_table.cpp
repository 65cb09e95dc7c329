#include "players/player_table.h"

#include "text/codepage1251.h"
#include "text/number_text.h"

#include <utility>

namespace varkon::players {

void AddStat(Stats& stats, std::string name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
             std::string guild) {
    TStat& stat = stats.emplace_back();
    stat.NameLower = text::LowerCase1251(name);
    stat.Name = std::move(name);
    stat.Karma = karma;
    stat.KarmaText = text::DecimalText(karma);
    stat.Kills = kills;
    stat.KillsText = text::DecimalText(kills);
    stat.Fame = fame;
    stat.FameText = text::DecimalText(fame);
    stat.Guild = std::move(guild);
}

} // namespace varkon::players
