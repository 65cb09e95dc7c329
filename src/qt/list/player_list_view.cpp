// SPDX-License-Identifier: MIT
#include "qt/list/player_list_view.h"

#include "core/list/column_widths.h"
#include "qt/list/player_list_accessible.h"
#include "qt/list/row_delegate.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace varkon::list {
namespace {

// a / b rounded up, for b > 0.
int CeilDiv(int a, int b) {
    // Integer division cuts towards zero, which for a negative a is already rounding up. With b =
    // 20, 41 gives 60 / 20 = 3 and -30 gives -1.
    return a >= 0 ? (a + b - 1) / b : a / b;
}

} // namespace

// One height serves every row, so a row's place is a multiplication and no sizes are kept per row.
PlayerListView::PlayerListView(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)),
      m_rowHeight(fontMetrics().height() + 4) {
    // Assistive technology asks the factory for the list's table; installed once for every list.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(PlayerListAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    // Tab leaves the list instead of walking its cells.
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The vertical scroll bar counts rows while the horizontal one counts pixels. Code that turns
    // scroll values into pixels has to ask the mode, as verticalStep() and horizontalOffset() do.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new RowDelegate(this));

    m_header->setObjectName(QStringLiteral("playerListHeader"));
    m_header->setFocusPolicy(Qt::NoFocus);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setHighlightSections(false);
    // Stays hidden until showSortIndicator() names a column.
    m_header->setSortIndicatorShown(false);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    // The header owns the column widths and the rows are drawn from them, so a change there has to
    // lay out and repaint the rows.
    connect(m_header, &QHeaderView::sectionResized, this, &PlayerListView::columnsChanged);
    connect(m_header, &QHeaderView::sectionCountChanged, this, &PlayerListView::columnsChanged);
    connect(m_header, &QHeaderView::geometriesChanged, this, &PlayerListView::updateGeometries);
    // The rows take their colours from the palette the list inherits (see RowBackground).
}

PlayerListView::~PlayerListView() {
    // The header is a child, deleted by a base destructor after this class's part is gone. A late
    // signal from it must not reach a slot of this class.
    disconnect(m_header, nullptr, this, nullptr);
    if (model() != nullptr)
        disconnect(model(), &QAbstractItemModel::rowsRemoved, this, &PlayerListView::updateGeometries);
}

void PlayerListView::showSortIndicator(int column) {
    // A negative column just hides the indicator and leaves the header's section as it was.
    if (column >= 0) m_header->setSortIndicator(column, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(column >= 0);
}

void PlayerListView::setModel(QAbstractItemModel* model) {
    // Without this, a replaced model would go on changing this view's layout, and setting the same
    // model twice would connect it twice.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &PlayerListView::updateGeometries);
    QAbstractItemView::setModel(model);
    // The header needs its sections before applyColumnWidths() can size them, so it gets the model
    // first.
    m_header->setModel(this->model());
    // Rows that are gone shorten the scroll range once the model has removed them.
    connect(this->model(), &QAbstractItemModel::rowsRemoved, this, &PlayerListView::updateGeometries);
    applyColumnWidths();
    updateGeometries();
}

void PlayerListView::reset() {
    QAbstractItemView::reset();
    // Lays out now what a reset would lay out at the next turn of the event loop.
    scheduleDelayedItemsLayout();
    // Has an effect only while a layout is pending, which is why one is scheduled just before.
    executeDelayedItemsLayout();
}

void PlayerListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent == rootIndex()) {
        updateGeometries();
        viewport()->update();
    }
}

int PlayerListView::rowCount() const {
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

int PlayerListView::columnCount() const {
    return model() == nullptr ? 0 : model()->columnCount(rootIndex());
}

int PlayerListView::rowsPerPage() const {
    // Counts whole rows: a viewport of 205 pixels with rows of 20 gives 10. The minimum of 1 keeps
    // Page Up and Page Down moving in a very low window.
    return std::max(1, viewport()->height() / m_rowHeight);
}

int PlayerListView::verticalStep() const {
    // Pixels for one unit of the vertical scroll bar.
    return verticalScrollMode() == ScrollPerItem ? m_rowHeight : 1;
}

// The result is not limited to existing rows, so callers clamp or compare it. With rows of 20
// pixels and 3 rows scrolled away, y = 45 is content pixel 105, which is row 5.
int PlayerListView::rowAtY(int y) const {
    const int contentY = y + verticalOffset();
    // Division rounds towards zero; a point above the first row is row -1, not 0.
    return contentY < 0 ? -1 : contentY / m_rowHeight;
}

int PlayerListView::rowAt(int y) const {
    const int row = rowAtY(y);
    return row < rowCount() ? row : -1;
}

int PlayerListView::rowViewportPosition(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return row * m_rowHeight - verticalOffset();
}

int PlayerListView::columnAt(int x) const {
    // The header is kept at the same horizontal offset as the rows, so a viewport x can be passed
    // on unchanged. Right of the last column the result is -1.
    return m_header->logicalIndexAt(x);
}

void PlayerListView::selectRow(int row) {
    if (row < 0 || row >= rowCount() || selectionModel() == nullptr) return;
    // The current column is kept, so that choosing another row does not move the cursor sideways.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(model()->index(row, column, rootIndex()),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int PlayerListView::sizeHintForRow(int row) const {
    return row >= 0 && row < rowCount() ? m_rowHeight : -1;
}

void PlayerListView::applyColumnWidths() {
    if (model() == nullptr) return;
    const auto widths = ColumnWidths(viewport()->width());
    // Each resizeSection() below signals columnsChanged(). The flag silences those calls, and one
    // layout follows when the widths are set.
    m_applyingWidths = true;
    for (int column = 0; column < static_cast<int>(widths.size()) && column < columnCount(); ++column)
        m_header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    m_applyingWidths = false;
    // Has to come after the flag is cleared, or it would return at once.
    columnsChanged();
}

void PlayerListView::columnsChanged() {
    if (m_applyingWidths) return;
    updateGeometries();
    viewport()->update();
}

QRect PlayerListView::visualRect(const QModelIndex& index) const {
    // An index of another model or parent has no place here and gets an empty rectangle.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
    // Row 7 with rows of 20 pixels and an offset of 60 starts at 140 - 60 = 80. A row scrolled off
    // the top gets a negative y.
    return {m_header->sectionViewportPosition(index.column()), index.row() * m_rowHeight - verticalOffset(),
            m_header->sectionSize(index.column()), m_rowHeight};
}

void PlayerListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return;
    // Row edges and target are pixels from the top of the content, not of the viewport. A target
    // outside the scroll range does no harm, as the scroll bar limits its value.
    const int top = index.row() * m_rowHeight;
    const int bottom = top + m_rowHeight;
    const int height = viewport()->height();
    const int shown = verticalOffset();
    int target = shown;
    switch (hint) {
    case PositionAtTop: target = top; break;
    case PositionAtBottom: target = bottom - height; break;
    // Row 10 of 20 pixels in a viewport of 100: 200 - 40 = 160, so row 8 comes first and two rows
    // stand on either side.
    case PositionAtCenter: target = top - (height - m_rowHeight) / 2; break;
    case EnsureVisible:
        // A row that is wholly visible moves nothing. Row 10 below a viewport of 110 pixels gives
        // target 220 - 110 = 110, which rounds up to 6 rows; 5 would cut off its last 10 pixels.
        if (top < shown)
            target = top;
        else if (bottom > shown + height)
            target = bottom - height;
        break;
    }
    // Scrolling by rows, the row's edge rounds to the next row: the row is then whole on screen.
    verticalScrollBar()->setValue(CeilDiv(target, verticalStep()));

    // sectionPosition() ignores scrolling, so it can be compared with the offset.
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    const int offset = horizontalOffset();
    const int width = viewport()->width();
    // A column wider than the viewport is shown from its left edge: with left 100, right 400 and
    // width 200, the smaller of 100 and 200 is taken.
    if (left < offset)
        horizontalScrollBar()->setValue(horizontalValueAt(left));
    else if (right > offset + width)
        horizontalScrollBar()->setValue(horizontalValueAt(std::min(left, right - width)));
}

// Turns a pixel offset into a horizontal scroll bar value. Scrolling by columns, it is the first
// column that starts at or after the offset: with widths 50, 100 and 80, offset 60 gives column 2,
// which starts at 150.
int PlayerListView::horizontalValueAt(int offset) const {
    if (horizontalScrollMode() == ScrollPerPixel) return offset;
    for (int visual = 0; visual < m_header->count(); ++visual)
        if (m_header->sectionPosition(m_header->logicalIndex(visual)) >= offset) return visual;
    // No column starts that far right, so the last one is taken, or 0 when there are none.
    return std::max(0, m_header->count() - 1);
}

QModelIndex PlayerListView::indexAt(const QPoint& point) const {
    const int row = rowAtY(point.y());
    const int column = columnAt(point.x());
    // Empty space below the rows or beside the columns has no index.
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
    // With no current cell, any movement key goes to the first cell.
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    int row = current.row();
    int column = current.column();
    switch (cursorAction) {
    // The steps here and below may leave the table; the clamp at the end brings them back.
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
    case MoveNext:
        // Past the last column the cursor goes on in the next row: with 5 columns, from row 1,
        // column 4 to row 2, column 0.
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
    // Page Down from row 95 of 100 with a page of 10 asks for row 105 and lands on row 99.
    return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1), rootIndex());
}

int PlayerListView::horizontalOffset() const {
    const int value = horizontalScrollBar()->value();
    if (horizontalScrollMode() == ScrollPerPixel) return value;
    // Here the scroll value is a visual column number, and its left edge is the offset. The bound
    // covers a header without sections.
    return value < m_header->count() ? m_header->sectionPosition(m_header->logicalIndex(value)) : 0;
}

int PlayerListView::verticalOffset() const {
    return verticalScrollBar()->value() * verticalStep();
}

bool PlayerListView::isIndexHidden(const QModelIndex& index) const {
    // Rows cannot be hidden in this view, so the column alone decides.
    return m_header->isSectionHidden(index.column());
}

void PlayerListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0 || selectionModel() == nullptr) return;
    // A rectangle dragged upwards or to the left has its corners swapped; the code below needs top
    // before bottom.
    const QRect area = rect.normalized();
    // A rectangle that reaches past either end of the list takes the nearest existing row.
    const int top = std::clamp(rowAtY(area.top()), 0, rows - 1);
    const int bottom = std::clamp(rowAtY(area.bottom()), 0, rows - 1);
    int left = 0;
    int right = columns - 1;
    // When whole rows are selected, the rectangle's horizontal extent does not matter.
    if (selectionBehavior() != SelectRows) {
        const int a = columnAt(area.left());
        const int b = columnAt(area.right());
        // An edge outside the columns extends the selection to the table's own edge.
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
        // The two corner cells span the whole range because columns cannot be moved and rows
        // follow each other without gaps.
        const QRect first = visualRect(range.topLeft());
        const QRect last = visualRect(range.bottomRight());
        region += first.united(last).intersected(visible);
    }
    return region;
}

void PlayerListView::updateGeometries() {
    // Setting the margins resizes the viewport, which lays the view out again.
    if (m_layingOut) return;
    m_layingOut = true;
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    // The top margin frees the strip the header is placed in. The viewport's geometry is read
    // after this, since the margin changes it.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect client = viewport()->geometry();
    m_header->setGeometry(client.left(), client.top() - headerHeight, client.width(), headerHeight);

    QScrollBar* const rows = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int page = rowsPerPage();
        rows->setSingleStep(1);
        rows->setPageStep(page);
        // The value is the first row shown: 1000 rows with a page of 10 end at 990, with the last
        // row in view.
        rows->setRange(0, std::max(0, rowCount() - page));
    } else {
        // Computed in 64 bits, since rows times height can exceed an int: 200 million rows of 20
        // pixels are 4,000 million. The clamp below brings the result back into the scroll bar's
        // range.
        const qint64 length = qint64{rowCount()} * m_rowHeight;
        rows->setSingleStep(m_rowHeight);
        rows->setPageStep(client.height());
        rows->setRange(0, static_cast<int>(std::clamp<qint64>(length - client.height(), 0, INT_MAX)));
    }

    QScrollBar* const columns = horizontalScrollBar();
    const int hiddenWidth = std::max(0, m_header->length() - client.width());
    if (horizontalScrollMode() == ScrollPerPixel) {
        columns->setSingleStep(std::max(1, m_rowHeight));
        columns->setPageStep(client.width());
        columns->setRange(0, hiddenWidth);
    } else {
        columns->setSingleStep(1);
        columns->setPageStep(1);
        // The range ends at the column that brings the right edge into view. Widths of 50, 100 and
        // 80 in a viewport of 120 hide 110 pixels, which gives value 2.
        columns->setRange(0, hiddenWidth == 0 ? 0 : horizontalValueAt(hiddenWidth));
    }
    // New ranges may have changed the scroll value, so the header is aligned again.
    m_header->setOffset(horizontalOffset());
    m_layingOut = false;
    QAbstractItemView::updateGeometries();
}

void PlayerListView::scrollContentsBy(int dx, int dy) {
    // The header does not scroll with the viewport; without this the captions would drift away
    // from their columns.
    m_header->setOffset(horizontalOffset());
    // Columns scrolled one by one move by their own widths.
    if (dx != 0 && horizontalScrollMode() == ScrollPerItem) {
        viewport()->update();
        return;
    }
    // dy arrives in scroll bar units: -3 rows of 20 pixels move the picture up by 60. In a
    // right-to-left layout the horizontal direction is mirrored.
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy * verticalStep());
}

void PlayerListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Painting costs by the exposed area and not by the length of the list. With rows of 20 pixels
    // and an offset of 60, an area from y = 0 to 199 covers rows 3 to 12.
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows - 1, rowAtY(area.bottom()));
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (m_header->isSectionHidden(column)) continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            const QRect cell = visualRect(index);
            if (!cell.intersects(area)) continue;
            // Each cell starts from a fresh copy, so one cell's state flags do not carry over to
            // the next.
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
    QAbstractItemView::resizeEvent(event);
    // Comes before the width test because it may show or hide a scroll bar, which changes the
    // viewport's width.
    updateGeometries();
    // The viewport's own resizes arrive here too. A vertical scroll bar that comes or goes
    // changes the client width, and the columns follow it so that they always fill it; a
    // resize that leaves the list and its client width as they were keeps the widths,
    // a hand-dragged one included.
    if (size() == m_sizeOfWidths && viewport()->width() == m_clientWidthOfWidths) return;
    // Stored before the widths are applied, since applying them can resize the viewport and lead
    // back into this method.
    m_sizeOfWidths = size();
    m_clientWidthOfWidths = viewport()->width();
    applyColumnWidths();
}

void PlayerListView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    // The focus mark is drawn from hasFocus(), so gaining or losing focus needs a repaint.
    viewport()->update();
}

void PlayerListView::focusOutEvent(QFocusEvent* event) {
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void PlayerListView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by keyboard belongs to the current row, wherever the mouse is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        keyboardRowMenu();
    } else {
        // The row is -1 below the last row; the signal is sent all the same, and its receivers
        // must expect that.
        emit rowMenuRequested(rowAt(event->pos().y()), event->globalPos());
    }
    event->accept();
}

void PlayerListView::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (shiftF10 || (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)) {
        // A held key asks for the menu once; its repeats are swallowed here and do not reach the
        // base class.
        if (!event->isAutoRepeat()) keyboardRowMenu();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void PlayerListView::keyboardRowMenu() {
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    QPoint at(0, 0);
    if (row >= 0) {
        // Scrolling comes first because visualRect() depends on the offset, and the menu should
        // open beside a visible row.
        scrollTo(current);
        const QRect place = visualRect(model()->index(row, 0));
        // The menu opens at the row's bottom edge, half a row height in from the first column's
        // left: 10 pixels for a row of 20. With no current row it opens at the viewport's corner,
        // with row -1.
        at = place.bottomLeft() + QPoint(place.height() / 2, 0);
    }
    emit rowMenuRequested(row, viewport()->mapToGlobal(at));
}

void PlayerListView::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The row height enters the scroll range and page size, so the geometry is worked out
        // again before the repaint.
        m_rowHeight = fontMetrics().height() + 4;
        updateGeometries();
        viewport()->update();
    }
}

// Assistive technology hears of the focused cell and of the selection by the cells' places among the
// table's children.
void PlayerListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Moving the current cell while the list lacks keyboard focus is not announced as a focus
    // change.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The captions take the first places: with 5 columns, row 2, column 3 is child 3 * 5 + 3 =
        // 18.
        event.setChild(PlayerListAccessible::childIndex(current.row(), current.column(), columnCount()));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void PlayerListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        const auto announce = [this](const QItemSelection& cells, QAccessible::Event kind) {
            // Clients hear of cells and not of rows, so selecting one row of 5 columns sends 5
            // events. The test above spares this work when no client is listening.
            for (const QModelIndex& index : cells.indexes()) {
                QAccessibleEvent event(this, kind);
                event.setChild(PlayerListAccessible::childIndex(index.row(), index.column(), columnCount()));
                QAccessible::updateAccessibility(&event);
            }
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace varkon::list
