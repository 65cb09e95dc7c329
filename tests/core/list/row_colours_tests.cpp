// SPDX-License-Identifier: MIT
#include "core/list/row_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace varkon::list {

// Holds the list's row colours to fixed outcomes and to a readability limit. RowColoursFor gets a
// theme's base and text colour, and the rows and text it returns are measured with Contrast, which
// builds on Luminance. The ThemeCase table pins outcomes for chosen themes, the sweep asks only
// for readable text and two distinct rows over many more inputs, and the last test compares the
// library's own ratio with known figures. This PrintTo has to stay in the namespace of Rgb,
// because GoogleTest finds it through the argument's type.
void PrintTo(const Rgb& colour, std::ostream* out) {
    char text[8];
    // The '#', six hex digits and the closing NUL fill the eight bytes exactly; a longer format
    // would be cut short.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    *out << text;
}

} // namespace varkon::list

namespace {

using varkon::list::Rgb;
using varkon::list::RowColours;
using varkon::list::RowColoursFor;

// WCAG 2.x relative luminance and contrast ratio, written out here so that the rule's
// own arithmetic is not what checks it.
double Luminance(Rgb colour) {
    const auto linear = [](int channel) {
        // Channels 0 to 10 take the straight part of the curve (10 / 255 is 0.0392), 11 and up the
        // power part.
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so a grey's luminance is just its linear channel: 0x77 gives about
    // 0.184.
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double Contrast(Rgb a, Rgb b) {
    const double x = Luminance(a);
    const double y = Luminance(b);
    // Taking max and min makes the order of the arguments irrelevant, and the 0.05 keeps the
    // divisor above zero for black.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kLightGrey{0xF9, 0xF9, 0xF9};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

// How far apart the light theme's two rows are, as a contrast ratio (about 1.053).
const double kBanding = Contrast(kWhite, kLightGrey);

// LightTheme stands for the fixed white and light grey rows; the other two say which way the odd
// row departs from the base.
enum class Band { LightTheme, Lighter, Darker };

struct ThemeCase {
    // Ends up in the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    Rgb base;
    Rgb text;
    Band band;
    Rgb expectedText;
};

void PrintTo(const ThemeCase& c, std::ostream* out) {
    *out << c.label;
}

class RowColoursTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(RowColoursTest, RowsAndText) {
    const ThemeCase& theme = GetParam();
    const RowColours rows = RowColoursFor(theme.base, theme.text);
    if (theme.band == Band::LightTheme) {
        EXPECT_EQ(rows.even, kWhite);
        EXPECT_EQ(rows.odd, kLightGrey);
    } else {
        EXPECT_EQ(rows.even, theme.base) << "a dark theme's list keeps its base colour";
        // Whole channel steps cannot hit the ratio exactly, hence the tolerance: over black, a
        // grey of 8 gives 1.049 and a grey of 9 gives 1.055.
        EXPECT_NEAR(Contrast(rows.even, rows.odd), kBanding, 0.012)
            << "odd rows as far from the base as $F9F9F9 from white";
        // Contrast is the same in both directions, so the side on which the odd row lies needs its
        // own check.
        const bool lighter = Luminance(rows.odd) > Luminance(rows.even);
        EXPECT_EQ(lighter, theme.band == Band::Lighter);
        // A shade of the base: every channel moved by the same step.
        EXPECT_EQ(rows.odd.red - theme.base.red, rows.odd.green - theme.base.green);
        EXPECT_EQ(rows.odd.red - theme.base.red, rows.odd.blue - theme.base.blue);
    }
    EXPECT_EQ(rows.text, theme.expectedText);
    EXPECT_GE(Contrast(rows.text, rows.even), 4.5);
    EXPECT_GE(Contrast(rows.text, rows.odd), 4.5);
}

// The two mid greys sit at the edge of the limit. On 0x77 white reaches only 4.48, so the text
// turns black (4.69). On 0x74 black reaches 4.49, and white, 4.67 on the base, would drop to about
// 4.44 on a lighter odd row; only a darker odd row leaves white readable on both.
INSTANTIATE_TEST_SUITE_P(
    Themes, RowColoursTest,
    ::testing::Values(
        ThemeCase{"Light", kWhite, kBlack, Band::LightTheme, kBlack},
        ThemeCase{
            "OffWhiteBaseStaysWhite", {0xFC, 0xFC, 0xFC}, {0x23, 0x26, 0x29}, Band::LightTheme, {0x23, 0x26, 0x29}},
        ThemeCase{"YellowishBase", {0xFF, 0xFF, 0xE0}, {0x30, 0x30, 0x30}, Band::LightTheme, {0x30, 0x30, 0x30}},
        ThemeCase{"LightFaintTextTurnsBlack", kWhite, {0x99, 0x99, 0x99}, Band::LightTheme, kBlack},
        ThemeCase{"LightTextOnWhiteTurnsBlack", kWhite, {0xEE, 0xEE, 0xEE}, Band::LightTheme, kBlack},
        ThemeCase{"AdwaitaDark", {0x2D, 0x2D, 0x2D}, kWhite, Band::Lighter, kWhite},
        ThemeCase{"BluishDark", {0x1B, 0x1E, 0x20}, {0xFC, 0xFC, 0xFC}, Band::Lighter, {0xFC, 0xFC, 0xFC}},
        ThemeCase{"Black", kBlack, kWhite, Band::Lighter, kWhite},
        ThemeCase{"DarkFaintTextTurnsWhite", {0x30, 0x30, 0x30}, {0x70, 0x70, 0x70}, Band::Lighter, kWhite},
        ThemeCase{"MidGreyWhiteTextTurnsBlack", {0x77, 0x77, 0x77}, kWhite, Band::Lighter, kBlack},
        ThemeCase{"MidGreyNeitherOnLighterBand", {0x74, 0x74, 0x74}, kWhite, Band::Darker, kWhite}),
    [](const auto& info) { return std::string(info.param.label); });

// Whatever the theme, the text keeps 4.5:1 against both rows: every grey base with text
// from black to white, and a grid of coloured bases with black, grey and white text.
TEST(RowColoursSweepTest, TextReadableOnEveryRow) {
    const auto check = [](Rgb base, Rgb text) {
        const RowColours rows = RowColoursFor(base, text);
        // The loops set no trace, so the message has to carry the base and text that failed.
        EXPECT_GE(Contrast(rows.text, rows.even), 4.5) << testing::PrintToString(base) << testing::PrintToString(text);
        EXPECT_GE(Contrast(rows.text, rows.odd), 4.5) << testing::PrintToString(base) << testing::PrintToString(text);
        EXPECT_NE(rows.even, rows.odd) << testing::PrintToString(base) << testing::PrintToString(text);
    };
    // The counters are int because an 8-bit one would wrap after 255 and never end the loop.
    for (int grey = 0; grey <= 255; ++grey) {
        for (int text = 0; text <= 255; text += 5) {
            const auto g = static_cast<std::uint8_t>(grey);
            const auto t = static_cast<std::uint8_t>(text);
            check({g, g, g}, {t, t, t});
        }
    }
    // Steps of 51 give six levels per channel, both ends included: 216 bases with three texts
    // each.
    for (int red = 0; red <= 255; red += 51)
        for (int green = 0; green <= 255; green += 51)
            for (int blue = 0; blue <= 255; blue += 51)
                for (const Rgb text : {kBlack, Rgb{0x80, 0x80, 0x80}, kWhite})
                    check({static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                           static_cast<std::uint8_t>(blue)},
                          text);
}

// The contrast the rule reports is the WCAG ratio: the figures of a few known pairs.
TEST(ContrastRatioTest, KnownPairs) {
    EXPECT_NEAR(varkon::list::ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(varkon::list::ContrastRatio(kWhite, kWhite), 1.0, 1e-9);
    EXPECT_NEAR(varkon::list::ContrastRatio({0x77, 0x77, 0x77}, kWhite), 4.48, 0.005);
    // One step darker than the grey above, this one clears 4.5; the lighter colour now comes
    // first, so both argument orders are covered.
    EXPECT_NEAR(varkon::list::ContrastRatio(kWhite, {0x76, 0x76, 0x76}), 4.54, 0.005);
    EXPECT_NEAR(varkon::list::RelativeLuminance({0xFF, 0x00, 0x00}), 0.2126, 1e-9);
}

} // namespace
