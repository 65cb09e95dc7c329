#pragma once

#include <QStyledItemDelegate>

namespace varkon::list {

// Paints ListView1's cells the way a report list does: the row's background from the
// model, the text in the list's text colour on one line, the selected row highlighted
// in its first column only and not at all while the list has no focus. It draws the
// text directly rather than through the style, which keeps a repaint cheap.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints a cell: background, then elided text; the selection shows only in column 0 of a focused view.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace varkon::list
