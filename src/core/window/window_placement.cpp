// SPDX-License-Identifier: MIT
#include "core/window/window_placement.h"

#include <algorithm>

namespace varkon::window {

ScreenRect PlacedWindow(const ScreenRect& available, int width, int height) {
    if (available.width <= 0 || available.height <= 0) return {0, 0, width, height};
    const int placedWidth = std::min(width, available.width);
    const int placedHeight = std::min(height, available.height);
    // Centred on the area's middle pixel, which rounds up and left on an even size, then pushed
    // inside the area: a window as large as the area would otherwise start one pixel outside.
    const int middleX = (2 * available.left + available.width - 1) / 2;
    const int middleY = (2 * available.top + available.height - 1) / 2;
    const int left =
        std::clamp(middleX - placedWidth / 2, available.left, available.left + available.width - placedWidth);
    const int top =
        std::clamp(middleY - placedHeight / 2, available.top, available.top + available.height - placedHeight);
    return {left, top, placedWidth, placedHeight};
}

} // namespace varkon::window
