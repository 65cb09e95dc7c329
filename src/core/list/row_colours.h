// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The colours of the player list's rows, worked out from the colours of the desktop's
// theme, free of any toolkit so that every front end paints the list alike.
namespace varkon::list {

// An sRGB colour, 8 bits a channel.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The background of even rows (the first row is even) and of odd rows, and the text on both.
struct RowColours {
    Rgb even;
    Rgb odd;
    Rgb text;
    bool operator==(const RowColours&) const = default;
};

// The least contrast ratio the rows' text keeps against both backgrounds (WCAG 2, level AA for body text).
inline constexpr double kMinimumTextContrast = 4.5;

// The relative luminance of colour by WCAG 2: 0 for black to 1 for white.
double RelativeLuminance(Rgb colour) noexcept;

// The contrast ratio of two colours by WCAG 2, from 1 (equal luminance) to 21 (black and white), either way round.
double ContrastRatio(Rgb a, Rgb b) noexcept;

// The rows under a theme whose list has background base and text colour text. A light theme (text no lighter than base) gets white and $F9F9F9; a dark one gets base and, for odd rows, base lightened by as much contrast as $F9F9F9 has against white. The text is text when it reaches kMinimumTextContrast on both rows, otherwise black or white, whichever does.
RowColours RowColoursFor(Rgb base, Rgb text) noexcept;

} // namespace varkon::list
