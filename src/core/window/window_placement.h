// SPDX-License-Identifier: MIT
#pragma once

namespace varkon::window {

// A rectangle of the screen in pixels: its top-left corner and its size.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The frame geometry of a window of frame size width x height on a screen whose available area is available: that size, centred on the area, where it fits; otherwise shrunk to the area's width or height, whichever it exceeds, and placed inside the area. An empty area leaves the size at the origin.
ScreenRect PlacedWindow(const ScreenRect& available, int width, int height);

} // namespace varkon::window
