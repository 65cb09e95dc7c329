// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace varkon::list {

// The background of the row at a 0-based display position: white for even rows, light grey $F9F9F9 for odd ones.
QColor RowBackground(int displayRow);

} // namespace varkon::list
