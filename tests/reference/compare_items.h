// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/columns.h"
#include "core/players/player_table.h"

#include <array>
#include <string_view>

// The list's comparison of two rows as one plain function over the rows' texts, for
// checking the sorts the list uses against it.
namespace varkon::reference {

// The text order of the list: unsigned byte order, a prefix before its extensions, empty texts after all others; -1, 0 or +1.
int CompareText(std::string_view a, std::string_view b) noexcept;

// One list row's texts, in column order.
using RowTexts = std::array<std::string_view, list::kColumnCount>;

// The texts a player's row shows, column by column.
RowTexts RowTextsOf(const players::PlayerRecord& stat);

// Compares two rows by a column: 0 and 4 by the text rule on lower-cased texts, 1-3 greatest number first (0 when either is no number), any other column 0.
int CompareItems(const RowTexts& a, const RowTexts& b, int column);

} // namespace varkon::reference
