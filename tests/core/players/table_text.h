// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <string>
#include <vector>

namespace varkon::testsupport {

// The players of a table as text, a line each, so that a failed comparison shows where two tables part.
inline std::vector<std::string> Describe(const players::PlayerTable& stats) {
    std::vector<std::string> out;
    for (const players::PlayerRecord& p : stats)
        out.push_back(std::string(p.name) + "|" + std::to_string(p.karma) + "|" + std::to_string(p.kills) + "|" +
                      std::to_string(p.fame) + "|" + std::string(p.guild));
    return out;
}

} // namespace varkon::testsupport
