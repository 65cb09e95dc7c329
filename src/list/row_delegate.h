#pragma once

#include <QStyledItemDelegate>

namespace varkon::list {

// Paints ListView1's cells the way a report list does: the selected row is
// highlighted in its first column only, and not at all while the list has no focus.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints a cell with the model's background; the selection shows only in column 0 of a focused view.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace varkon::list
