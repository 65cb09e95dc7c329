// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QPointer>

namespace varkon::list {

class PlayerListView;

// One cell of the player list as assistive technology sees it: a cell of a row with its text,
// or with row -1 the caption of a column in the header. It reads everything from the view
// when asked, and is valid while the view has its row and column.
// A caption offers the press action, which sorts the list by its column as a click does, and its description
// says whether the list is sorted by it.
class PlayerListCellAccessible : public QAccessibleInterface,
                                 public QAccessibleTableCellInterface,
                                 public QAccessibleActionInterface {
public:
    // row -1 is the column's caption.
    PlayerListCellAccessible(PlayerListView* view, int row, int column);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QString text(QAccessible::Text kind) const override;
    // Changes an editable cell's text, as the in-place editor does.
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    bool isCaption() const { return m_row < 0; }
    QModelIndex index() const;

    QPointer<PlayerListView> m_view;
    int m_row;
    int m_column;
};

} // namespace varkon::list
