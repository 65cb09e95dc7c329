// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

namespace varkon::app {

// The filter box: a line edit that selects nothing when it gains the focus,
// whichever way the focus arrives, so that typing never replaces the filter by accident.
class FilterEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace varkon::app
