// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>

namespace varkon::app {

// A menu bar item whose key is told to assistive technology (as its shortcut) but never runs it: the window
// answers that key itself, on its own terms (F5 on release), and Qt's shortcut would run the item on the press.
class KeyLabelledAction : public QAction {
    Q_OBJECT

public:
    KeyLabelledAction(const QString& text, const QKeySequence& key, QObject* parent);

protected:
    bool event(QEvent* event) override;
};

} // namespace varkon::app
