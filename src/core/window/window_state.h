// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "core/list/player_rows.h"
#include "core/players/player_table.h"
#include "core/report/error_reporter.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varkon::window {

// Where the keyboard focus is when a character is typed, as far as type-to-filter cares.
enum class FocusPlace { FilterBox, MenuBar, Elsewhere };

// What a typed character does to the window.
struct TypedKey {
    // The focus moves to the filter box, whose whole text becomes filterText with the caret after it and nothing selected.
    bool startsFilter = false;
    std::string filterText; // UTF-8
    // The character goes no further: a control character, or the first half of a surrogate pair waiting for the second.
    bool swallowed = false;
};

// What changed in the rows a view shows.
enum class RowChange {
    Refill,  // every row may be another: a filter, a new table
    Reorder, // the same rows in another order
};

// A front end's drawing of the window state: told of each change as it happens. Every function does nothing unless overridden.
class WindowStateView {
public:
    virtual ~WindowStateView() = default;
    // Just before the shown rows change; nothing has changed yet.
    virtual void rowsAboutToChange(RowChange) {}
    // The shown rows have changed.
    virtual void rowsChanged(RowChange) {}
    // The status line's new text (UTF-8).
    virtual void statusChanged(const std::string&) {}
    // The count item's new text (UTF-8), the number of shown rows.
    virtual void countChanged(const std::string&) {}
    // The column the header marks as sorted (ascending), or -1 for none.
    virtual void sortIndicatorChanged(int) {}
};

// What the main window knows and decides, the same under every toolkit: the player table and its shown rows,
// the filter, the sort column and its reset at a fetch start, the count, the status text, what a typed character
// does, and the fetch's shown results. A front end turns its platform's events into calls here and draws what
// its views are told; it keeps no rule of its own.
class WindowState : public fetch::ActionSink {
public:
    // A window with an empty list, an empty filter, an empty status text and the count "0"; errors of the fetch go to errors.
    explicit WindowState(report::ErrorReporter& errors);
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    // Tells view of every later change; view must outlive the state or be removed first.
    void addView(WindowStateView* view);
    // Stops telling view.
    void removeView(WindowStateView* view);

    // The filter box's text changed: the rows are filled again under it, sorted by the sort column; then the count.
    void setFilterText(std::string_view utf8);
    // A header click: the sort column becomes column (0-4) and the shown rows are sorted by it.
    void sortBy(int column);
    // A fetch starts: the sort column is forgotten (the rows keep their order until the next fill).
    void fetchStarting();
    // The status line's text becomes utf8.
    void showStatus(std::string utf8);
    // A fetched answer: with a player table, the list shows it under the filter in page order, the status text is emptied and the count shown; without one, the list stays as it was and the status line says so.
    void showPage(std::string_view page);
    // A new player table: the list shows it under the filter in page order, the status text is emptied and the count shown.
    void showTable(players::PlayerTable&& stats);
    // A caption edited in place at display row < count(): shown, and sorted by, until the next fill.
    void editCaption(std::size_t row, std::string_view utf8);
    // A character typed while the focus is at where, as one UTF-16 code unit (a character beyond the Basic Multilingual Plane comes as two calls, high half first).
    TypedKey typed(FocusPlace where, char16_t unit);

    // The fetch's shown actions: FetchStarting, ShowStatus, HandOverPage and ReportError; every other action does nothing.
    void carryOut(const fetch::FetchAction& action) override;

    // The shown rows and the table they come from.
    const list::PlayerRows& rows() const noexcept { return m_rows; }
    // The column the list is sorted by on the next fill, -1 for none.
    int sortColumn() const noexcept { return m_sortColumn; }
    // The column the header marks as sorted, -1 for none: the column the shown rows are in order of.
    int sortIndicator() const noexcept { return m_rows.sortedBy(); }
    // The status line's text, UTF-8.
    const std::string& statusText() const noexcept { return m_statusText; }
    // The number of shown rows.
    std::size_t count() const noexcept { return m_rows.size(); }
    // The count item's text: the number of shown rows in decimal.
    std::string countText() const;

private:
    template <typename Change>
    void changeRows(RowChange kind, Change&& change);
    void showCount();

    report::ErrorReporter& m_errors;
    std::vector<WindowStateView*> m_views;
    list::PlayerRows m_rows;
    list::NameFilter m_filter;
    int m_sortColumn = -1;
    std::string m_statusText;
    std::string m_shownCount = "0";
    char16_t m_highSurrogate = 0;
};

} // namespace varkon::window
