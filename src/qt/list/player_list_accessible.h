// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace varkon::list {

class PlayerListView;

// What assistive technology learns about the player list: a table whose children are the
// column captions, then the cells row by row, each with its text, place, selection and focus.
// Cells are made when they are asked for and kept until the rows change, so a list of a
// million rows costs nothing until a client walks it.
class PlayerListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PlayerListAccessible(PlayerListView* view);
    ~PlayerListAccessible() override;

    // For QAccessible::installFactory: this interface for a PlayerListView, null for any other object.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    // A cell's place among the children: the captions are 0..columns - 1 (row -1), the cells follow row by row.
    static int childIndex(int row, int column, int columns) { return (row + 1) * columns + column; }

    void* interface_cast(QAccessible::InterfaceType type) override;
    // Qt's relations, and the list's controller (the filter box) as its Controller.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    PlayerListView* view() const;
    // The cell at a row (-1: the column captions) and column, made once; null outside the table.
    QAccessibleInterface* cell(int row, int column) const;
    // Forgets the cells; with onlyGone, only those whose row or column the model no longer has.
    void dropCells(bool onlyGone);

    // The registered cells by row + 1 in the high half and column in the low half.
    mutable QHash<quint64, QAccessible::Id> m_cells;
};

} // namespace varkon::list
