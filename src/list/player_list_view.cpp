// SPDX-License-Identifier: MIT
#include "list/player_list_view.h"

#include "list/column_widths.h"
#include "list/row_delegate.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace varkon::list {

// Draws and scrolls a table whose rows share one height, so that a row's place is a multiplication
// and painting visits just the rows in view. The vertical scroll bar counts rows and the
// horizontal one pixels; verticalOffset turns rows into pixels, and painting, hit tests and
// selection build on it through visualRect and rowAtY. The row header follows a model without
// rows, so positions must not be asked of it. updateGeometries sets both bar ranges and has to run
// again when the row count, the font or the size changes.
PlayerListView::PlayerListView(QWidget* parent) : QTableView(parent), m_rowHeight(fontMetrics().height() + 4) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new RowDelegate(this));
    verticalHeader()->hide();
    // The corner button where the two headers meet: this view lays itself out, so the table view never hides it.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) corner->hide();
    QHeaderView* const header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

void PlayerListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // QTableView::setModel gives the model to both headers, so the row header is switched
    // afterwards; with the real model it would keep a section for each row.
    verticalHeader()->setModel(&m_noRows);
    applyColumnWidths();
    updateGeometries();
}

void PlayerListView::reset() {
    QTableView::reset();
    // The table view lays itself out again when its row header's count changes; this one's never does.
    scheduleDelayedItemsLayout();
    // Runs the layout scheduled above at once; with none pending this call would do nothing.
    executeDelayedItemsLayout();
}

int PlayerListView::rowCount() const {
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

int PlayerListView::columnCount() const {
    return model() == nullptr ? 0 : model()->columnCount(rootIndex());
}

int PlayerListView::rowsPerPage() const {
    // Whole rows count: 100 pixels with 18 pixel rows give 5. The minimum of 1 keeps paging moving
    // in a viewport lower than one row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

// With 20 pixel rows and the bar at 3, y = 25 is content pixel 85, so row 4. The result can lie
// past the last row; callers check or clamp it.
int PlayerListView::rowAtY(int y) const {
    const int contentY = y + verticalOffset();
    // Division rounds towards zero; a point above the first row is row -1, not 0.
    return contentY < 0 ? -1 : contentY / m_rowHeight;
}

void PlayerListView::applyColumnWidths() {
    if (model() == nullptr) return;
    const auto widths = ColumnWidths(viewport()->width());
    for (int column = 0; column < static_cast<int>(widths.size()) && column < model()->columnCount(); ++column)
        horizontalHeader()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

// Row 10 at 20 pixels a row with the bar at 8 starts at 200 - 160 = 40. An index of another model
// or parent gives an empty rectangle.
QRect PlayerListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
    return {horizontalHeader()->sectionViewportPosition(index.column()), index.row() * m_rowHeight - verticalOffset(),
            horizontalHeader()->sectionSize(index.column()), m_rowHeight};
}

void PlayerListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) return;
    const int row = index.row();
    const int page = rowsPerPage();
    QScrollBar* const rows = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: rows->setValue(row); break;
    // Row 30 with a page of 10 gives 21, so rows 21 to 30 show; the scroll bar clamps a value
    // outside its range.
    case PositionAtBottom: rows->setValue(row - page + 1); break;
    case PositionAtCenter: rows->setValue(row - page / 2); break;
    case EnsureVisible:
        if (row < rows->value())
            rows->setValue(row);
        else if (row >= rows->value() + page)
            rows->setValue(row - page + 1);
        break;
    }
    const int left = horizontalHeader()->sectionPosition(index.column());
    const int right = left + horizontalHeader()->sectionSize(index.column());
    QScrollBar* const columns = horizontalScrollBar();
    // A column wider than the viewport is shown from its left edge: for one from 100 to 400 in 200
    // pixels, min picks 100 over 200.
    if (left < columns->value())
        columns->setValue(left);
    else if (right > columns->value() + viewport()->width())
        columns->setValue(std::min(left, right - viewport()->width()));
}

QModelIndex PlayerListView::indexAt(const QPoint& point) const {
    const int row = rowAtY(point.y());
    const int column = horizontalHeader()->logicalIndexAt(point.x());
    if (row < 0 || row >= rowCount() || column < 0) return {};
    return model()->index(row, column, rootIndex());
}

// The keys move as they do in a table: up and down by rows or pages, left and right by
// columns; Home and End go to the first and last column, and with Ctrl to the first and
// last row.
QModelIndex PlayerListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    int row = current.row();
    int column = current.column();
    switch (cursorAction) {
    case MoveUp: --row; break;
    case MoveDown: ++row; break;
    case MoveLeft: --column; break;
    case MoveRight: ++column; break;
    case MovePageUp: row -= rowsPerPage(); break;
    case MovePageDown: row += rowsPerPage(); break;
    case MoveHome:
        column = 0;
        if (modifiers & Qt::ControlModifier) row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (modifiers & Qt::ControlModifier) row = rows - 1;
        break;
    // Steps through the cells in reading order: with 5 columns, row 2 column 4 is followed by row
    // 3 column 0.
    case MoveNext:
        if (++column == columns) {
            column = 0;
            ++row;
        }
        break;
    case MovePrevious:
        if (--column < 0) {
            column = columns - 1;
            --row;
        }
        break;
    }
    // The steps above may leave the table: Page Down from row 95 of 100 with a page of 10 asks for
    // 105 and ends on row 99.
    return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1), rootIndex());
}

int PlayerListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int PlayerListView::verticalOffset() const {
    return verticalScrollBar()->value() * m_rowHeight;
}

// Row positions are plain multiples of the row height, so a row hidden through the table view
// would still take up its place here.
bool PlayerListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void PlayerListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0 || selectionModel() == nullptr) return;
    const QRect area = rect.normalized();
    // rowAtY gives -1 above the first row and may pass the last one; clamping lets a drag beyond
    // the rows end on a real one.
    const int top = std::clamp(rowAtY(area.top()), 0, rows - 1);
    const int bottom = std::clamp(rowAtY(area.bottom()), 0, rows - 1);
    int left = 0;
    int right = columns - 1;
    if (selectionBehavior() != SelectRows) {
        const int a = horizontalHeader()->logicalIndexAt(area.left());
        const int b = horizontalHeader()->logicalIndexAt(area.right());
        left = a < 0 ? 0 : a;
        right = b < 0 ? columns - 1 : b;
    }
    selectionModel()->select(
        QItemSelection(model()->index(top, left, rootIndex()), model()->index(bottom, right, rootIndex())), command);
}

QRegion PlayerListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect visible = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) continue;
        const QRect first = visualRect(range.topLeft());
        const QRect last = visualRect(range.bottomRight());
        // The two corner cells stand for the whole range, so the rows between are not visited; the
        // cut to the viewport keeps off-screen parts out of the region.
        region += first.united(last).intersected(visible);
    }
    return region;
}

void PlayerListView::updateGeometries() {
    // Setting the margins resizes the viewport, which lays the view out again.
    if (m_layingOut) return;
    m_layingOut = true;
    QHeaderView* const header = horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    // Read after the margins are set, since they move and shrink the viewport; the column header
    // fills the strip left above it.
    const QRect client = viewport()->geometry();
    header->setGeometry(client.left(), client.top() - headerHeight, client.width(), headerHeight);
    verticalHeader()->setGeometry(client.left(), client.top(), 0, client.height());

    const int page = rowsPerPage();
    QScrollBar* const rows = verticalScrollBar();
    rows->setSingleStep(1);
    rows->setPageStep(page);
    // The largest value is the top row of the last page: 100 rows with 10 a page give 0 to 90.
    rows->setRange(0, std::max(0, rowCount() - page));

    QScrollBar* const columns = horizontalScrollBar();
    columns->setSingleStep(std::max(1, m_rowHeight));
    columns->setPageStep(client.width());
    columns->setRange(0, std::max(0, horizontalHeader()->length() - client.width()));
    // Done after setRange, which may have clamped the value.
    horizontalHeader()->setOffset(columns->value());
    m_layingOut = false;
    // The table view's own layout would size the scroll bars by the row header, which has no rows.
    QAbstractItemView::updateGeometries();
}

// The column header has an offset of its own and must follow the bar. A vertical bar going from 3
// to 5 gives dy = -2, which at 20 pixels a row moves the contents up by 40.
void PlayerListView::scrollContentsBy(int dx, int dy) {
    if (dx != 0) horizontalHeader()->setOffset(horizontalScrollBar()->value());
    // The vertical bar counts rows.
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy * m_rowHeight);
}

void PlayerListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Limits the work to the area to repaint: with 20 pixel rows and the bar at 0, y from 45 to
    // 104 gives rows 2 to 5.
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows - 1, rowAtY(area.bottom()));
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (horizontalHeader()->isSectionHidden(column)) continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            const QRect cell = visualRect(index);
            if (!cell.intersects(area)) continue;
            // A fresh copy for each cell, so that the selected, focus and disabled states of one
            // do not carry over to the next.
            QStyleOptionViewItem option = base;
            option.rect = cell;
            if (selectionModel() != nullptr && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (focused && index == current) option.state |= QStyle::State_HasFocus;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) option.state &= ~QStyle::State_Enabled;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

void PlayerListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Laid out before the widths are compared, since it may show or hide the vertical scroll bar
    // and so change the viewport's width.
    updateGeometries();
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
    // paintEvent takes the focus state from hasFocus(), so cells already drawn are out of date
    // once the focus changes.
    viewport()->update();
}

void PlayerListView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void PlayerListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Row positions derive from this height, so the page size and the bar range are worked out
        // again. The bar counts rows, so the top row stays unless the new range cuts it off.
        m_rowHeight = fontMetrics().height() + 4;
        updateGeometries();
        viewport()->update();
    }
}

} // namespace varkon::list
