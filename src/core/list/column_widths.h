// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/list_rules.h"

#include <array>

namespace varkon::list {

// The five column widths for a client width: equal shares, the remainder of the division to the first column; never negative.
std::array<int, kColumnCount> ColumnWidths(int clientWidth) noexcept;

} // namespace varkon::list
