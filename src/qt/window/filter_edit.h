// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QPointer>

namespace varkon::app {

// The filter box: a line edit that selects nothing when it gains the focus,
// whichever way the focus arrives, so that typing never replaces the filter by accident.
// Down and Page Down move the keyboard to the widget below it (the list), as in other
// filter boxes.
class FilterEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The widget that Down and Page Down move the focus to; none leaves the keys to the line edit.
    void setWidgetBelow(QWidget* below) { m_below = below; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_below;
};

} // namespace varkon::app
