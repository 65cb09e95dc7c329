// SPDX-License-Identifier: MIT
#pragma once

#include <QStandardItemModel>
#include <QTableView>

namespace varkon::list {

// The player list: a report list with five columns that fill its client width (see
// ColumnWidths) whenever the list or its client width changes size, a clickable
// header that never sorts by itself, one selected row at a time, uniform row heights
// and in-place editing of the caption.
// Every row has the same height, so a row's place is its number times that height. The
// table view's row header, which keeps a section per row and rebuilds them on every
// refill, is hidden and shown no rows: the view keeps nothing per row, and a refill of a
// million rows costs it no more than one of ten. Whatever finds rows on screen (painting,
// hit tests, scrolling, keys, selection) is done here by that rule; the table view's own
// row functions that are not virtual (rowAt, rowHeight, rowViewportPosition, selectRow)
// see no rows, and indexAt and visualRect answer instead.
class PlayerListView : public QTableView {
    Q_OBJECT

public:
    // An empty list; the model is set later with setModel.
    explicit PlayerListView(QWidget* parent = nullptr);

    // Gives the columns their shares of the current client width.
    void applyColumnWidths();

    void setModel(QAbstractItemModel* model) override;
    // After a refill: lays the rows out at once, so that the refilled list is painted once.
    void reset() override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int rowCount() const;
    int columnCount() const;
    // Rows that fit whole in the viewport, at least one.
    int rowsPerPage() const;
    // The row under a viewport y, which may lie outside 0..rowCount() - 1.
    int rowAtY(int y) const;

    // What the hidden row header is given instead of the rows: nothing.
    QStandardItemModel m_noRows;
    // The height of every row, in pixels.
    int m_rowHeight;
    // Set while updateGeometries runs, which setting the viewport margins would start again.
    bool m_layingOut = false;
    QSize m_sizeOfWidths;
    int m_clientWidthOfWidths = -1;
};

} // namespace varkon::list
