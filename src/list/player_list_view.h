// SPDX-License-Identifier: MIT
#pragma once

#include <QTableView>

namespace varkon::list {

// ListView1: a report list with five columns that fill its client width (see
// ColumnWidths) whenever the list or its client width changes size, a clickable
// header that never sorts by itself, one selected row at a time, uniform row heights
// and in-place editing of the caption.
// A table view without grid or row header: it keeps no per-row layout, so a refill of
// a million rows costs the view nothing beyond the rows on screen.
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize m_sizeOfWidths;
    int m_clientWidthOfWidths = -1;
};

} // namespace varkon::list
