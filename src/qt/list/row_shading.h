// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPalette>

namespace varkon::list {

// The background of the row at a 0-based display position under a light palette: white for even rows, light grey $F9F9F9 for odd ones.
QColor RowBackground(int displayRow);

// The background of the row at a 0-based display position under palette, by its active base and text colours (see RowColoursFor).
QColor RowBackground(int displayRow, const QPalette& palette);

// The colour of the rows' text under palette: its active text colour, or black or white where that is too faint on a row.
QColor RowText(const QPalette& palette);

} // namespace varkon::list
