// SPDX-License-Identifier: MIT
#include "app/window_placement.h"

#include <algorithm>

namespace varkon::app {

QRect PlacedWindow(const QRect& available, const QSize& wanted) {
    if (available.isEmpty()) return {QPoint(0, 0), wanted};
    const QSize size = wanted.boundedTo(available.size());
    // Centred as the stored layout places it, then pushed inside the area: a window as large
    // as the area, whose centre rounds up and left, would otherwise start one pixel outside.
    const QPoint centred = available.center() - QPoint(size.width() / 2, size.height() / 2);
    const int left = std::clamp(centred.x(), available.left(), available.left() + available.width() - size.width());
    const int top = std::clamp(centred.y(), available.top(), available.top() + available.height() - size.height());
    return {QPoint(left, top), size};
}

} // namespace varkon::app
