// SPDX-License-Identifier: MIT
#include "app/filter_edit.h"

namespace varkon::app {

void FilterEdit::focusInEvent(QFocusEvent* event) {
    // Saved first, because the base handler's select-all on Tab focus moves the caret to the end.
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    deselect();
    setCursorPosition(caret);
}

} // namespace varkon::app
