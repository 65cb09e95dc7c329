// SPDX-License-Identifier: MIT
#include "core/list/row_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace varkon::list {
namespace {

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kLightBand{0xF9, 0xF9, 0xF9};

double LinearChannel(std::uint8_t channel) noexcept {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The colour with every channel moved by step (clamped to 0..255).
Rgb Moved(Rgb colour, int step) noexcept {
    const auto move = [step](std::uint8_t channel) {
        return static_cast<std::uint8_t>(std::clamp(channel + step, 0, 255));
    };
    return {move(colour.red), move(colour.green), move(colour.blue)};
}

// base with all channels moved the same way (lighter when direction is +1, darker when -1)
// until its contrast against base comes closest to that of the light theme's two rows.
Rgb Band(Rgb base, int direction) noexcept {
    const double wanted = ContrastRatio(kWhite, kLightBand);
    Rgb closest = Moved(base, direction);
    double closestMiss = std::abs(ContrastRatio(base, closest) - wanted);
    for (int step = 2; step <= 255; ++step) {
        const Rgb candidate = Moved(base, direction * step);
        const double miss = std::abs(ContrastRatio(base, candidate) - wanted);
        if (miss >= closestMiss) break;
        closest = candidate;
        closestMiss = miss;
    }
    return closest;
}

bool Readable(Rgb text, Rgb even, Rgb odd) noexcept {
    return ContrastRatio(text, even) >= kMinimumTextContrast && ContrastRatio(text, odd) >= kMinimumTextContrast;
}

// The first of the theme's text, then the two extremes, readable on both rows.
bool ChooseText(RowColours& rows, Rgb themeText, Rgb first, Rgb second) noexcept {
    for (const Rgb text : std::array{themeText, first, second}) {
        if (Readable(text, rows.even, rows.odd)) {
            rows.text = text;
            return true;
        }
    }
    return false;
}

} // namespace

double RelativeLuminance(Rgb colour) noexcept {
    return 0.2126 * LinearChannel(colour.red) + 0.7152 * LinearChannel(colour.green) +
           0.0722 * LinearChannel(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) noexcept {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

RowColours RowColoursFor(Rgb base, Rgb text) noexcept {
    RowColours rows;
    if (RelativeLuminance(text) <= RelativeLuminance(base)) {
        rows.even = kWhite;
        rows.odd = kLightBand;
        ChooseText(rows, text, kBlack, kWhite);
        return rows;
    }
    // The odd rows lean towards the text, as $F9F9F9 does on a light theme. On a mid-grey
    // base, where neither black nor white would reach the contrast on a lighter band, the
    // band goes darker instead, and white then does on both rows.
    rows.even = base;
    rows.odd = Band(base, +1);
    if (ChooseText(rows, text, kWhite, kBlack)) return rows;
    rows.odd = Band(base, -1);
    ChooseText(rows, text, kWhite, kBlack);
    return rows;
}

} // namespace varkon::list
