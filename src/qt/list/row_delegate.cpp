// SPDX-License-Identifier: MIT
#include "qt/list/row_delegate.h"

#include "core/window/window_layout.h"
#include "qt/list/row_shading.h"

#include <QPainter>
#include <QWidget>

namespace varkon::list {
namespace {

constexpr int kTextMargin = 3;
// Enough for every cell of a large screen and a few scrolls; the cache starts over beyond it.
constexpr qsizetype kMaxLaidOutTexts = 8192;

} // namespace

const QStaticText& RowDelegate::laidOut(const QString& text, const QFont& font) const {
    if (font != m_font || m_texts.size() >= kMaxLaidOutTexts) {
        m_texts.clear();
        m_font = font;
    }
    auto found = m_texts.find(text);
    if (found == m_texts.end()) {
        QStaticText staticText(text);
        staticText.setTextFormat(Qt::PlainText);
        staticText.setPerformanceHint(QStaticText::AggressiveCaching);
        staticText.prepare(QTransform(), font);
        found = m_texts.insert(text, staticText);
    }
    return *found;
}

QWidget* RowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) editor->setAccessibleName(QString::fromUtf8(window::kCaptionEditorName));
    return editor;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool viewFocused = option.widget != nullptr && option.widget->hasFocus();
    const bool highlighted = index.column() == 0 && viewFocused && (option.state & QStyle::State_Selected);
    const QPalette& colours = option.palette;
    if (highlighted) {
        painter->fillRect(option.rect, colours.brush(QPalette::Active, QPalette::Highlight));
    } else {
        // The view has filled its viewport with the base colour already, but under a
        // selected cell the style may have painted its own highlight.
        const QColor background = RowBackground(index.row(), colours);
        if ((option.state & QStyle::State_Selected) || background != colours.color(QPalette::Active, QPalette::Base))
            painter->fillRect(option.rect, background);
    }
    const QColor textColour =
        highlighted ? colours.color(QPalette::Active, QPalette::HighlightedText) : RowText(colours);
    // The keyboard's place in a focused list: a dotted frame in the text's colour, which
    // keeps the text's contrast on every row whatever the style draws for focus.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(textColour, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    const QRect textArea = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (textArea.width() <= 0) return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    painter->setPen(textColour);
    const QVariant weight = index.data(Qt::FontRole);
    const QFont font = weight.isValid() ? qvariant_cast<QFont>(weight).resolve(option.font) : option.font;
    painter->setFont(font);
    const QStaticText& line = laidOut(text, font);
    if (line.size().width() <= textArea.width()) {
        const qreal top = textArea.top() + (textArea.height() - line.size().height()) / 2;
        painter->drawStaticText(QPointF(textArea.left(), top), line);
        return;
    }
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textArea.width()));
}

} // namespace varkon::list
