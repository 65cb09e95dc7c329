/*
 * Fills a cell's whole rectangle first and then draws its text over it on one line, taking the
 * colours from the option's palette and, for rows not highlighted, from the model's background
 * role.
 */
#include "list/row_delegate.h"

#include <QPainter>
#include <QWidget>

namespace varkon::list {
namespace {

constexpr int kTextMargin = 3;

} // namespace

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool viewFocused = option.widget != nullptr && option.widget->hasFocus();
    // Selected cells in columns 1 and up keep the row's background, as does column 0 once the view
    // loses focus.
    const bool highlighted = index.column() == 0 && viewFocused && (option.state & QStyle::State_Selected);
    const QPalette& colours = option.palette;
    if (highlighted) {
        painter->fillRect(option.rect, colours.brush(QPalette::Active, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        painter->fillRect(option.rect,
                          background.isValid() ? background.value<QBrush>() : colours.brush(QPalette::Base));
    }
    // The margin comes off both sides, so a cell 6 pixels wide or less gets its background but no
    // text.
    const QRect textArea = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (textArea.width() <= 0) return;
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textArea.width());
    painter->setPen(colours.color(QPalette::Active, highlighted ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace varkon::list
