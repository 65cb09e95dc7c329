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
    // The viewport's own resizes (a scroll bar shown or hidden by a refill) arrive here
    // too; only a change of the list's size recomputes the widths.
    if (size() == m_sizeOfWidths) return;
    m_sizeOfWidths = size();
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
