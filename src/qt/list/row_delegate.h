// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace varkon::list {

// Paints the player list's cells the way a report list does: the row's background from the
// model, the text in the list's text colour on one line, the selected row highlighted
// in its first column only and not at all while the list has no focus. Texts are laid
// out once and kept for the next paints, so that repainting a refilled list costs
// little more than copying glyphs.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints a cell: background, then the text (elided when too wide); the selection shows only in column 0 of a focused view.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The in-place caption editor, named for assistive technology.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QFont m_font;
    mutable QHash<QString, QStaticText> m_texts;
};

} // namespace varkon::list
