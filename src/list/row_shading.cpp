// SPDX-License-Identifier: MIT
#include "list/row_shading.h"

namespace varkon::list {

// Comparing with 0 keeps negative odd positions grey too: -3 % 2 is -1.
QColor RowBackground(int displayRow) {
    return displayRow % 2 != 0 ? QColor(0xF9, 0xF9, 0xF9) : QColor(0xFF, 0xFF, 0xFF);
}

} // namespace varkon::list
