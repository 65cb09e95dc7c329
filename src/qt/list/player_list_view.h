// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemView>
#include <QPointer>

class QHeaderView;

namespace varkon::list {

// The player list: a report list with five columns that fill its client width (see
// ColumnWidths) whenever the list or its client width changes size, a clickable column
// header that never sorts by itself, one selected row at a time, uniform row heights and
// in-place editing of the caption.
// Every row has the same height, so a row's place is its number times that height: the view
// keeps nothing per row, and a refill of a million rows costs it no more than one of ten.
// The view lays out its header and rows itself, so every position it answers is where the
// row or cell is drawn. Assistive technology sees it as a table of cells under column
// headers (PlayerListAccessible).
class PlayerListView : public QAbstractItemView {
    Q_OBJECT

public:
    // An empty list; the model is set later with setModel.
    explicit PlayerListView(QWidget* parent = nullptr);
    // Lets go of the header's and the model's signals first: the base class's destructor deletes
    // the header, whose last signals must not reach a view that is no longer one.
    ~PlayerListView() override;

    // The column header above the rows; a click on a caption is its sectionClicked.
    QHeaderView* horizontalHeader() const { return m_header; }

    // The height of every row, in pixels.
    int rowHeight() const { return m_rowHeight; }
    // The row under a viewport y, or -1 when no row is there.
    int rowAt(int y) const;
    // The viewport y of a row's top edge, which may lie outside the viewport; -1 for a row the model does not have.
    int rowViewportPosition(int row) const;
    // The column under a viewport x, or -1 when no column is there.
    int columnAt(int x) const;
    // Makes a row the current and only selected one, scrolled into view; a row the model does not have changes nothing.
    void selectRow(int row);

    // Marks column as the one the rows are sorted by (ascending) in the header; -1 marks none.
    void showSortIndicator(int column);

    // Gives the columns their shares of the current client width.
    void applyColumnWidths();

    // The control that decides which rows the list shows (the filter box), told to assistive technology as the list's controller; null for none.
    void setController(QWidget* controller) { m_controller = controller; }
    QWidget* controller() const { return m_controller; }

    void setModel(QAbstractItemModel* model) override;
    // After a refill: lays the rows out at once, so that the refilled list is painted once.
    void reset() override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The row height for a row of the model, -1 for any other.
    int sizeHintForRow(int row) const override;

Q_SIGNALS:
    // The context menu is asked for over a row (-1: no row), by the mouse or the keyboard (the menu key, Shift+F10, at the current row); globalPos is where it opens.
    void rowMenuRequested(int row, const QPoint& globalPos);

protected Q_SLOTS:
    // Rows a model inserts lengthen the scroll range at once, as rows it removes shorten it once they are gone.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void updateGeometries() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowCount() const;
    int columnCount() const;
    // Rows that fit whole in the viewport, at least one.
    int rowsPerPage() const;
    // The row under a viewport y, which may lie outside 0..rowCount() - 1.
    int rowAtY(int y) const;
    // The pixels one step of the vertical scroll bar moves: a row, or one pixel when scrolling per pixel.
    int verticalStep() const;
    // The horizontal scroll bar value that shows content from a pixel offset on: the offset itself, or when
    // scrolling per column the first column at or after it.
    int horizontalValueAt(int offset) const;
    // Lays the view out again after the columns' sizes or number changed.
    void columnsChanged();
    // The row menu asked for from the keyboard: at the current row, or at the view's top when there is none.
    void keyboardRowMenu();

    QHeaderView* m_header;
    QPointer<QWidget> m_controller;
    // The height of every row, in pixels.
    int m_rowHeight;
    // Set while updateGeometries runs, which setting the viewport margins would start again.
    bool m_layingOut = false;
    // Set while applyColumnWidths resizes the columns one by one; the view is laid out once after them.
    bool m_applyingWidths = false;
    QSize m_sizeOfWidths;
    int m_clientWidthOfWidths = -1;
};

} // namespace varkon::list
