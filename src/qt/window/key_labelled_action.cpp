// SPDX-License-Identifier: MIT
#include "qt/window/key_labelled_action.h"

#include <QEvent>

namespace varkon::app {

KeyLabelledAction::KeyLabelledAction(const QString& text, const QKeySequence& key, QObject* parent)
    : QAction(text, parent) {
    setShortcut(key);
}

bool KeyLabelledAction::event(QEvent* event) {
    // The shortcut's own run is swallowed; a click or Enter on the item still triggers it.
    if (event->type() == QEvent::Shortcut) return true;
    return QAction::event(event);
}

} // namespace varkon::app
