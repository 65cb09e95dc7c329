// SPDX-License-Identifier: MIT
#include "core/list/column_widths.h"

namespace varkon::list {

// Splits the width so that the columns add up to it exactly: 803 gives 163 and four times 160.
std::array<int, kColumnCount> ColumnWidths(int clientWidth) noexcept {
    const int width = clientWidth > 0 ? clientWidth : 0;
    std::array<int, kColumnCount> widths{};
    widths.fill(width / kColumnCount);
    widths[0] += width % kColumnCount;
    return widths;
}

} // namespace varkon::list
