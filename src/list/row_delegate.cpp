#include "list/row_delegate.h"

#include <QWidget>

namespace varkon::list {

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    const bool viewFocused = option.widget != nullptr && option.widget->hasFocus();
    if (index.column() != 0 || !viewFocused) cell.state &= ~QStyle::State_Selected;
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
}

} // namespace varkon::list
