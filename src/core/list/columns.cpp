// SPDX-License-Identifier: MIT
#include "core/list/columns.h"

namespace varkon::list {

// Holds the column table and answers questions from it. IsNumberColumn and ColumnText use the
// column number as an index once IsColumn has accepted it, so the entries must stand in the order
// of the Column values; ColumnNamed searches by name instead. A null number function is what marks
// a text column.
const std::array<ColumnSpec, kColumnCount> kColumns = {{
    {NameColumn, "Имя", "name", [](const players::PlayerRecord& p) noexcept { return p.name; }, nullptr},
    {KarmaColumn, "Карма", "karma", [](const players::PlayerRecord& p) noexcept { return p.karmaText; },
     [](const players::PlayerRecord& p) noexcept { return p.karma; }},
    {KillsColumn, "Убийства", "kills", [](const players::PlayerRecord& p) noexcept { return p.killsText; },
     [](const players::PlayerRecord& p) noexcept { return p.kills; }},
    {FameColumn, "Известность", "fame", [](const players::PlayerRecord& p) noexcept { return p.fameText; },
     [](const players::PlayerRecord& p) noexcept { return p.fame; }},
    {GuildColumn, "Гильдия", "guild", [](const players::PlayerRecord& p) noexcept { return p.guild; }, nullptr},
}};

bool IsNumberColumn(int column) noexcept {
    return IsColumn(column) && kColumns[static_cast<std::size_t>(column)].number != nullptr;
}

std::string_view ColumnText(const players::PlayerRecord& player, int column) noexcept {
    return IsColumn(column) ? kColumns[static_cast<std::size_t>(column)].text(player) : std::string_view();
}

std::optional<int> ColumnNamed(std::string_view name) noexcept {
    // The match is exact, case included: "karma" gives 1, "Karma" gives nullopt.
    for (const ColumnSpec& column : kColumns)
        if (column.name == name) return column.id;
    return std::nullopt;
}

} // namespace varkon::list
