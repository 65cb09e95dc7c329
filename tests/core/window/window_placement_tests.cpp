// SPDX-License-Identifier: MIT
#include "core/window/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace varkon::window {
// Checks where a window of the stored 650 x 428 size is put in a screen's available area. Each
// table row hands PlacedWindow one area and names the rectangle expected back; the parameterised
// test compares the two exactly and then requires the result to lie inside the area. A last test
// covers an area of no size. The printers feed googletest's messages and are found by
// argument-dependent lookup, so this one has to sit in ScreenRect's own namespace.
void PrintTo(const ScreenRect& rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << "+" << rect.left << "+" << rect.top;
}
} // namespace varkon::window

namespace {

using varkon::window::PlacedWindow;
using varkon::window::ScreenRect;

// The stored layout's size, frame included.
constexpr int kStoredWidth = 650;
constexpr int kStoredHeight = 428;

// Far edges are compared with <=, so a window that fills the area exactly still counts as inside.
bool Contains(const ScreenRect& outer, const ScreenRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

struct PlacementCase {
    const char* label;
    ScreenRect available;
    ScreenRect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.label;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, InsideTheAvailableArea) {
    const PlacementCase& screen = GetParam();
    const ScreenRect placed = PlacedWindow(screen.available, kStoredWidth, kStoredHeight);
    EXPECT_EQ(placed, screen.expected);
    EXPECT_TRUE(Contains(screen.available, placed)) << "the whole window lies on the screen";
}

// The expected corners follow from a centre of (first pixel + last pixel) / 2, truncated toward
// zero. For FitsLeftOfTheFirst that is (-1280 + -1) / 2 = -640, and -640 - 325 = -965; left plus
// half the span would give -966. A side too long for the area is cut to it.
INSTANTIATE_TEST_SUITE_P(Screens, PlacementTest,
                         ::testing::Values(
                             // Where it fits, the stored size centred as before: (1023 / 2 - 325, 767 / 2 - 214).
                             PlacementCase{"Fits1024x768", {0, 0, 1024, 768}, {186, 169, 650, 428}},
                             PlacementCase{"FitsBelowATopPanel", {0, 27, 1920, 1053}, {634, 339, 650, 428}},
                             PlacementCase{"FitsOnASecondScreen", {1920, 0, 1280, 1024}, {2234, 297, 650, 428}},
                             PlacementCase{"FitsLeftOfTheFirst", {-1280, 0, 1280, 1024}, {-965, 297, 650, 428}},
                             // 1280 x 1024 scaled by 2 is 640 x 512: too narrow, tall enough.
                             PlacementCase{"ScaledTwice1280x1024", {0, 0, 640, 512}, {0, 41, 640, 428}},
                             PlacementCase{"NarrowBesideASidePanel", {48, 0, 592, 512}, {48, 41, 592, 428}},
                             PlacementCase{"TooLowOnly", {0, 0, 1024, 400}, {186, 0, 650, 400}},
                             PlacementCase{"SmallerBothWays", {10, 20, 320, 240}, {10, 20, 320, 240}},
                             // The centre of an even-sized area rounds up and left; the window still starts on it.
                             PlacementCase{"ExactlyTheStoredSize", {0, 0, 650, 428}, {0, 0, 650, 428}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Cutting the window to this area would leave it with no size at all, so the stored size has to
// win here.
TEST(PlacementWithoutScreenTest, EmptyAreaKeepsTheStoredSize) {
    EXPECT_EQ(PlacedWindow(ScreenRect{}, kStoredWidth, kStoredHeight), (ScreenRect{0, 0, kStoredWidth, kStoredHeight}));
}

} // namespace
