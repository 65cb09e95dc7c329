// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

namespace varkon::app {

// The frame geometry of a window of frame size wanted on a screen whose available area is available: wanted, centred on the area, where it fits; otherwise shrunk to the area's width or height, whichever it exceeds, and placed inside the area. An empty area leaves wanted at the origin.
QRect PlacedWindow(const QRect& available, const QSize& wanted);

} // namespace varkon::app
