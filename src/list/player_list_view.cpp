// SPDX-License-Identifier: MIT
#include "list/player_list_view.h"

#include "list/column_widths.h"
#include "list/row_delegate.h"

#include <QHeaderView>

namespace varkon::list {

PlayerListView::PlayerListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new RowDelegate(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

void PlayerListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    applyColumnWidths();
}

void PlayerListView::reset() {
    QTableView::reset();
    executeDelayedItemsLayout();
}

void PlayerListView::applyColumnWidths() {
    if (model() == nullptr) return;
    const auto widths = ColumnWidths(viewport()->width());
    for (int column = 0; column < static_cast<int>(widths.size()) && column < model()->columnCount(); ++column)
        horizontalHeader()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void PlayerListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The viewport's own resizes arrive here too. A vertical scroll bar that comes or goes
    // changes the client width, and the columns follow it so that they always fill it; a
    // resize that leaves the list and its client width as they were keeps the widths,
    // a hand-dragged one included.
    if (size() == m_sizeOfWidths && viewport()->width() == m_clientWidthOfWidths) return;
    m_sizeOfWidths = size();
    m_clientWidthOfWidths = viewport()->width();
    applyColumnWidths();
}

void PlayerListView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void PlayerListView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace varkon::list
