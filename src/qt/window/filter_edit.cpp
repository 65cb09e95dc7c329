// SPDX-License-Identifier: MIT
#include "qt/window/filter_edit.h"

#include <QKeyEvent>

namespace varkon::app {

void FilterEdit::focusInEvent(QFocusEvent* event) {
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    deselect();
    setCursorPosition(caret);
}

void FilterEdit::keyPressEvent(QKeyEvent* event) {
    const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
    if (down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_below && m_below->isEnabled()) {
        // As a Tab would: the list then shows its current row.
        m_below->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace varkon::app
