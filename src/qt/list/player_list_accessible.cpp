// SPDX-License-Identifier: MIT
#include "qt/list/player_list_accessible.h"

#include "qt/list/player_list_cell_accessible.h"
#include "qt/list/player_list_view.h"

#include <QHeaderView>

namespace varkon::list {
namespace {

// Presents the player list to accessibility clients as a table whose children are the header cells
// followed by the data cells, row by row. Children, hit tests, focus and selected cells all go
// through cell(), which makes a cell's interface on first request, registers it with QAccessible
// and remembers its id in m_cells under a key of row and column. Counts, headers and selection are
// read from the view's models at each call, and a missing model gives zero, empty or false. Model
// changes and destruction both end in dropCells, which takes interfaces out of that cache.
quint64 CellKey(int row, int column) {
    // The header is row -1, so one is added to keep the upper half from going negative: cell (-1,
    // 2) has key 2, and cell (0, 2) has key 4294967298, which is 2^32 + 2.
    return (quint64{static_cast<quint32>(row + 1)} << 32) | static_cast<quint32>(column);
}

} // namespace

PlayerListAccessible::PlayerListAccessible(PlayerListView* view) : QAccessibleWidget(view, QAccessible::Table) {}

PlayerListAccessible::~PlayerListAccessible() {
    // The registered cells are held by QAccessible under their ids, not by this object, so they
    // have to be deleted explicitly.
    dropCells(false);
}

QAccessibleInterface* PlayerListAccessible::factory(const QString& /*className*/, QObject* object) {
    auto* view = qobject_cast<PlayerListView*>(object);
    return view == nullptr ? nullptr : new PlayerListAccessible(view);
}

PlayerListView* PlayerListAccessible::view() const {
    return static_cast<PlayerListView*>(widget());
}

void* PlayerListAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast comes before the conversion to void*, because the table interface is a separate
    // base whose address may differ from that of this object.
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
PlayerListAccessible::relations(QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
    // A pair names what the other object is to this one: the filter box is the list's controller.
    if ((match & QAccessible::Controller) && view()->controller() != nullptr)
        if (QAccessibleInterface* controller = QAccessible::queryAccessibleInterface(view()->controller()))
            found.append({controller, QAccessible::Controller});
    return found;
}

QAccessibleInterface* PlayerListAccessible::cell(int row, int column) const {
    // Row -1 is let through as the header; an index from a stale or failed lookup ends here as
    // nullptr, so callers need not check the range first.
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    const quint64 key = CellKey(row, column);
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
        return QAccessible::accessibleInterface(found.value());
    auto* made = new PlayerListCellAccessible(view(), row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// With onlyGone set, cells that still report themselves valid are kept; otherwise every cell goes.
// An id that no longer leads to an interface is removed in both cases.
void PlayerListAccessible::dropCells(bool onlyGone) {
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const QAccessibleInterface* const made = QAccessible::accessibleInterface(it.value());
        if (onlyGone && made != nullptr && made->isValid()) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        // erase returns the next entry, so the loop must not advance the iterator itself.
        it = m_cells.erase(it);
    }
}

QAccessibleInterface* PlayerListAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0) return nullptr;
    // The header fills the first columnCount() indexes. With 5 columns, index 3 is header cell
    // (-1, 3) and index 7 is cell (0, 2), since 7 / 5 - 1 is 0 and 7 % 5 is 2. An index past the
    // last row is refused by cell().
    return cell(index / columns - 1, index % columns);
}

int PlayerListAccessible::childCount() const {
    return (rowCount() + 1) * columnCount();
}

int PlayerListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* made = dynamic_cast<const PlayerListCellAccessible*>(child);
    // A cell of another list, or one whose place is gone, is no child here and gives -1.
    if (made == nullptr || !made->isValid() || made->parent() != this) return -1;
    return childIndex(made->rowIndex(), made->columnIndex(), columnCount());
}

QAccessibleInterface* PlayerListAccessible::childAt(int x, int y) const {
    const QPoint global(x, y);
    const QHeaderView& header = *view()->horizontalHeader();
    // Header and rows have viewports of their own, so the global point is mapped into each
    // separately. A point in the header past its last section gives column -1, for which cell()
    // returns nullptr.
    const QPoint onHeader = header.viewport()->mapFromGlobal(global);
    if (header.isVisible() && header.viewport()->rect().contains(onHeader))
        return cell(-1, header.logicalIndexAt(onHeader.x()));
    const QPoint onRows = view()->viewport()->mapFromGlobal(global);
    if (!view()->viewport()->rect().contains(onRows)) return nullptr;
    const QModelIndex index = view()->indexAt(onRows);
    return index.isValid() ? cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* PlayerListAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid()) return nullptr;
    return cell(current.row(), current.column());
}

QAccessibleInterface* PlayerListAccessible::caption() const {
    return nullptr;
}

QAccessibleInterface* PlayerListAccessible::summary() const {
    return nullptr;
}

QAccessibleInterface* PlayerListAccessible::cellAt(int row, int column) const {
    // The table interface counts data rows from 0, so the header that cell() knows as row -1 is
    // kept out here.
    return row < 0 ? nullptr : cell(row, column);
}

int PlayerListAccessible::selectedCellCount() const {
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection == nullptr ? 0 : static_cast<int>(selection->selectedIndexes().size());
}

QList<QAccessibleInterface*> PlayerListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (const QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            if (QAccessibleInterface* selected = cell(index.row(), index.column())) cells.append(selected);
    return cells;
}

QString PlayerListAccessible::columnDescription(int column) const {
    const QAbstractItemModel* model = view()->model();
    return model == nullptr ? QString() : model->headerData(column, Qt::Horizontal).toString();
}

QString PlayerListAccessible::rowDescription(int /*row*/) const {
    return {};
}

int PlayerListAccessible::selectedColumnCount() const {
    return static_cast<int>(selectedColumns().size());
}

int PlayerListAccessible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

int PlayerListAccessible::columnCount() const {
    const QAbstractItemModel* model = view()->model();
    return model == nullptr ? 0 : model->columnCount(view()->rootIndex());
}

int PlayerListAccessible::rowCount() const {
    const QAbstractItemModel* model = view()->model();
    return model == nullptr ? 0 : model->rowCount(view()->rootIndex());
}

QList<int> PlayerListAccessible::selectedColumns() const {
    QList<int> columns;
    if (const QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedColumns(0)) columns.append(index.column());
    return columns;
}

// selectedRows(0) lists only rows selected in all their columns, and its argument merely picks the
// column whose index stands for each row. selectedColumns works the same way with the axes
// swapped.
QList<int> PlayerListAccessible::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows(0)) rows.append(index.row());
    return rows;
}

bool PlayerListAccessible::isColumnSelected(int column) const {
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection != nullptr && selection->isColumnSelected(column, view()->rootIndex());
}

bool PlayerListAccessible::isRowSelected(int row) const {
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection != nullptr && selection->isRowSelected(row, view()->rootIndex());
}

bool PlayerListAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount()) return false;
    view()->selectRow(row);
    return true;
}

// The list selects whole rows only.
bool PlayerListAccessible::selectColumn(int /*column*/) {
    return false;
}

bool PlayerListAccessible::unselectRow(int row) {
    QItemSelectionModel* selection = view()->selectionModel();
    // A row that is not fully selected is refused, so true means that there was a selected row to
    // deselect.
    if (selection == nullptr || !isRowSelected(row)) return false;
    // The index names only column 0; the Rows flag widens the deselection to the whole row.
    selection->select(view()->model()->index(row, 0, view()->rootIndex()),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool PlayerListAccessible::unselectColumn(int /*column*/) {
    return false;
}

void PlayerListAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Cells are found by row and column, so they stay right where rows come and go; a reset
    // lets go of them all, and other changes of those whose row or column is gone.
    dropCells(event->modelChangeType() != QAccessibleTableModelChangeEvent::ModelReset);
}

} // namespace varkon::list
