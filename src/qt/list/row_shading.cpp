// SPDX-License-Identifier: MIT
#include "qt/list/row_shading.h"

#include "core/list/row_colours.h"

namespace varkon::list {
namespace {

Rgb RgbOf(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return {static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue())};
}

QColor ColourOf(Rgb rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

// Every cell of a repaint asks with the same palette; the rule runs once per palette.
// The list is painted on the GUI thread only.
const RowColours& ColoursOf(const QPalette& palette) {
    static Rgb base{0xFF, 0xFF, 0xFF};
    static Rgb text{0x00, 0x00, 0x00};
    static RowColours rows = RowColoursFor(base, text);
    const Rgb paletteBase = RgbOf(palette.color(QPalette::Active, QPalette::Base));
    const Rgb paletteText = RgbOf(palette.color(QPalette::Active, QPalette::Text));
    if (paletteBase != base || paletteText != text) {
        base = paletteBase;
        text = paletteText;
        rows = RowColoursFor(base, text);
    }
    return rows;
}

} // namespace

QColor RowBackground(int displayRow) {
    return displayRow % 2 != 0 ? QColor(0xF9, 0xF9, 0xF9) : QColor(0xFF, 0xFF, 0xFF);
}

QColor RowBackground(int displayRow, const QPalette& palette) {
    const RowColours& rows = ColoursOf(palette);
    return ColourOf(displayRow % 2 != 0 ? rows.odd : rows.even);
}

QColor RowText(const QPalette& palette) {
    return ColourOf(ColoursOf(palette).text);
}

} // namespace varkon::list
