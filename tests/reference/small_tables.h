// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <string>
#include <vector>

// Small player tables written out in the tests, the same for the list's rules and its Qt view.
namespace varkon::reference {

// One player as a test writes it: the name and guild as Windows-1251 bytes.
struct Player {
    std::string name;
    int karma;
    int kills;
    int fame;
    std::string guild;
};

// The table of players, in their order.
inline players::PlayerTable TableOf(const std::vector<Player>& players) {
    players::PlayerTable stats;
    for (const Player& p : players) players::AddPlayer(stats, p.name, p.karma, p.kills, p.fame, p.guild);
    return stats;
}

// Six players, Cyrillic names among them ("Вархан", "ВОРОН"), for filters and sorts.
inline const std::vector<Player> kSixPlayers = {
    {"Mark", 5, 1, 10, "Guards"},
    {"ARTHUR", -3, 2, 30, ""},
    {"Zed", 12, 3, 20, "Stars"},
    {"bob", 0, 4, 40, "Aardvarks"},
    {"\xC2\xE0\xF0\xF5\xE0\xED", 7, 5, 50, "Guards"},
    {"\xC2\xCE\xD0\xCE\xCD", 1, 6, 60, ""},
};

} // namespace varkon::reference
