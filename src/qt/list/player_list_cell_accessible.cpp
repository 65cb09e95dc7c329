// SPDX-License-Identifier: MIT
#include "qt/list/player_list_cell_accessible.h"

#include "qt/list/player_list_view.h"

#include <QHeaderView>
#include <QWindow>

namespace varkon::list {

// Answers assistive technology about one place in the list, or about a column caption when the row
// is negative, by reading the view, its model and its header at the moment of the call. The object
// stores just a guarded view pointer and two numbers, so it stands for a position and not for a
// player: after a sort the same object describes whoever is now in that row. index() turns the
// numbers into a model index and isValid() tells whether they still lie in the model; text, state,
// rectangle and selection build on these two.
PlayerListCellAccessible::PlayerListCellAccessible(PlayerListView* view, int row, int column)
    : m_view(view), m_row(row), m_column(column) {}

// Built afresh on each call, since a plain QModelIndex must not be kept across model changes. A
// caption has no model index and gets an invalid one.
QModelIndex PlayerListCellAccessible::index() const {
    if (m_view == nullptr || m_view->model() == nullptr || isCaption()) return {};
    return m_view->model()->index(m_row, m_column, m_view->rootIndex());
}

bool PlayerListCellAccessible::isValid() const {
    if (m_view == nullptr || m_view->model() == nullptr) return false;
    const QAbstractItemModel& model = *m_view->model();
    if (m_column < 0 || m_column >= model.columnCount(m_view->rootIndex())) return false;
    // A caption needs just its column, so it stays valid over an empty list. For a cell the row is
    // known to be 0 or more here: with 3 rows, row 2 is valid and row 3 is not.
    return isCaption() || m_row < model.rowCount(m_view->rootIndex());
}

QObject* PlayerListCellAccessible::object() const {
    return nullptr;
}

QWindow* PlayerListCellAccessible::window() const {
    return m_view == nullptr ? nullptr : m_view->window()->windowHandle();
}

void* PlayerListCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The casts matter: with several base classes each interface may sit at its own address, and
    // the caller gets back a bare void pointer.
    if (type == QAccessible::ActionInterface && isCaption()) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface && !isCaption())
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

QAccessibleInterface* PlayerListCellAccessible::parent() const {
    return m_view == nullptr ? nullptr : QAccessible::queryAccessibleInterface(m_view.data());
}

QAccessibleInterface* PlayerListCellAccessible::child(int /*index*/) const {
    return nullptr;
}

int PlayerListCellAccessible::childCount() const {
    return 0;
}

int PlayerListCellAccessible::indexOfChild(const QAccessibleInterface* /*child*/) const {
    return -1;
}

QAccessibleInterface* PlayerListCellAccessible::childAt(int /*x*/, int /*y*/) const {
    return nullptr;
}

QString PlayerListCellAccessible::text(QAccessible::Text kind) const {
    // The description exists for one caption at most, the one that carries a visible sort
    // indicator.
    if (kind == QAccessible::Description && isValid() && isCaption() &&
        m_view->horizontalHeader()->isSortIndicatorShown() &&
        m_view->horizontalHeader()->sortIndicatorSection() == m_column)
        return QStringLiteral("Список отсортирован по этому столбцу");
    if (kind != QAccessible::Name || !isValid()) return {};
    if (isCaption()) return m_view->model()->headerData(m_column, Qt::Horizontal).toString();
    return index().data(Qt::DisplayRole).toString();
}

void PlayerListCellAccessible::setText(QAccessible::Text kind, const QString& text) {
    if (kind != QAccessible::Name || !isValid() || isCaption()) return;
    const QModelIndex cell = index();
    if (cell.flags() & Qt::ItemIsEditable) m_view->model()->setData(cell, text, Qt::EditRole);
}

QAccessible::Role PlayerListCellAccessible::role() const {
    return isCaption() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State PlayerListCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Global coordinates, to match rect(). The whole view is taken and not its viewport, because
    // the captions lie above the viewport.
    const QRect shown = QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    state.invisible = !m_view->isVisible() || !shown.intersects(rect());
    // The states below come from model flags and the selection, which a caption does not have.
    if (isCaption()) return state;
    const QModelIndex cell = index();
    const Qt::ItemFlags flags = cell.flags();
    state.selectable = (flags & Qt::ItemIsSelectable) != 0;
    state.focusable = state.selectable;
    state.selected = isSelected();
    state.focused = m_view->currentIndex() == cell;
    state.editable = (flags & Qt::ItemIsEditable) != 0;
    state.disabled = !(flags & Qt::ItemIsEnabled);
    return state;
}

QRect PlayerListCellAccessible::rect() const {
    if (!isValid()) return {};
    if (isCaption()) {
        const QHeaderView& header = *m_view->horizontalHeader();
        // The section's viewport position already accounts for horizontal scrolling.
        const QPoint left(header.sectionViewportPosition(m_column), 0);
        return {header.viewport()->mapToGlobal(left), QSize(header.sectionSize(m_column), header.height())};
    }
    // visualRect() is relative to the viewport, whose origin lies below the header, so that origin
    // is what gets mapped.
    return m_view->visualRect(index()).translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
}

bool PlayerListCellAccessible::isSelected() const {
    return isValid() && !isCaption() && m_view->selectionModel() != nullptr &&
           m_view->selectionModel()->isSelected(index());
}

QList<QAccessibleInterface*> PlayerListCellAccessible::columnHeaderCells() const {
    QAccessibleInterface* const list = table();
    if (list == nullptr || !isValid()) return {};
    // The captions are the table's first children, so the column number is itself the child index:
    // column 2 has its caption at child 2.
    return {list->child(m_column)};
}

QList<QAccessibleInterface*> PlayerListCellAccessible::rowHeaderCells() const {
    return {};
}

int PlayerListCellAccessible::columnIndex() const {
    return m_column;
}

int PlayerListCellAccessible::rowIndex() const {
    return m_row;
}

int PlayerListCellAccessible::columnExtent() const {
    return 1;
}

int PlayerListCellAccessible::rowExtent() const {
    return 1;
}

QAccessibleInterface* PlayerListCellAccessible::table() const {
    return parent();
}

QStringList PlayerListCellAccessible::actionNames() const {
    if (!isValid() || !isCaption()) return {};
    return {pressAction()};
}

void PlayerListCellAccessible::doAction(const QString& actionName) {
    // Emitting the header's own signal runs whatever is connected to a click on that section.
    if (actionName == pressAction() && isValid() && isCaption())
        emit m_view->horizontalHeader()->sectionClicked(m_column);
}

QStringList PlayerListCellAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace varkon::list
