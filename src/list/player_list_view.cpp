#include "list/player_list_view.h"

#include "list/column_widths.h"
#include "list/row_delegate.h"

#include <QHeaderView>

namespace varkon::list {

PlayerListView::PlayerListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setAllColumnsShowFocus(false);
    setItemDelegate(new RowDelegate(this));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

void PlayerListView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    applyColumnWidths();
}

void PlayerListView::applyColumnWidths() {
    if (model() == nullptr) return;
    const auto widths = ColumnWidths(viewport()->width());
    for (int column = 0; column < static_cast<int>(widths.size()) && column < model()->columnCount(); ++column)
        header()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void PlayerListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    applyColumnWidths();
}

void PlayerListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void PlayerListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace varkon::list
