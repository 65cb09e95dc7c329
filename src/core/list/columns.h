// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The player list's five columns, described once: every front end, the command and its
// output formats take the columns' order, captions and names from here.
namespace varkon::list {

// List columns: the name, then karma, kills, fame and guild.
enum Column : int { NameColumn = 0, KarmaColumn = 1, KillsColumn = 2, FameColumn = 3, GuildColumn = 4 };
inline constexpr int kColumnCount = 5;

// One column: what it is called and what of a player it shows.
struct ColumnSpec {
    Column id;
    std::string_view caption; // the list header's caption, UTF-8
    std::string_view name;    // the command's name for it, and its key in the output formats
    // The Windows-1251 text the column shows for a player.
    std::string_view (*text)(const players::PlayerRecord& player) noexcept;
    // The number a number column holds for a player; nullptr for a text column.
    std::int32_t (*number)(const players::PlayerRecord& player) noexcept;
};

// The columns in list order: kColumns[c].id == c.
extern const std::array<ColumnSpec, kColumnCount> kColumns;

// Whether column is one of the list's columns, 0-4.
constexpr bool IsColumn(int column) noexcept {
    return column >= 0 && column < kColumnCount;
}

// Whether column (0-4) shows a number: karma, kills and fame.
bool IsNumberColumn(int column) noexcept;

// The text a player's row shows in a column: name, karma, kills, fame and guild texts for 0-4; "" for any other.
std::string_view ColumnText(const players::PlayerRecord& player, int column) noexcept;

// The column the command calls name (an exact ColumnSpec::name); nullopt for any other text.
std::optional<int> ColumnNamed(std::string_view name) noexcept;

} // namespace varkon::list
