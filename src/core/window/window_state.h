// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "core/friends/friend_book.h"
#include "core/list/player_rows.h"
#include "core/players/player_table.h"
#include "core/report/error_reporter.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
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

// Where a view of the list is: its selected row and its top visible row, as display rows.
struct ShownPlace {
    std::optional<std::size_t> selected;
    std::optional<std::size_t> top;
};

// One friend as the friends dialog lists them.
struct FriendEntry {
    std::string name1251; // the name's bytes, as the page has them
    std::string name;     // UTF-8
    std::string seen;     // UTF-8: "в игре", the local time last seen, or empty for never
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
    // Who is a friend, or the friends' choices, changed: rows drawn in bold and the friends menu may differ.
    virtual void friendsChanged() {}
    // Friends came online since the last successful fetch: show this notice (UTF-8) where the platform shows them.
    virtual void friendsCameOnline(const std::string&) {}
    // Where the view's list is now; a refresh brings the same players back to the same places.
    virtual ShownPlace shownPlace() const { return {}; }
    // After a refresh: the rows to select and to show at the top, those of the same players before it.
    virtual void restorePlace(const ShownPlace&) {}
};

// The text of a «Обновлять каждые…» choice: «Не обновлять», «1 минуту», «2 минуты», «5 минут», «10 минут».
std::string RefreshChoiceText(int minutes);
// The notice for friends come online (Windows-1251 names): «В игре: » and the names, comma separated, in UTF-8.
std::string FriendsOnlineNotice(const std::vector<std::string>& names1251);

// What the main window knows and decides, the same under every toolkit: the player table and its shown rows,
// the filter, the sort column and its reset at a fetch start, the count, the status text, what a typed character
// does, and the fetch's shown results. A front end turns its platform's events into calls here and draws what
// its views are told; it keeps no rule of its own.
class WindowState : public fetch::ActionSink {
public:
    // The time now, for the refresh timer: a steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The time now, for the friends' last-seen times: seconds since 1970 UTC.
    using WallClock = std::function<std::time_t()>;
    // The choices of «Обновлять каждые…», in minutes; 0 is off.
    static constexpr int kRefreshMinutes[] = {0, 1, 2, 5, 10};
    // How long a timed refresh waits in each stage before it gives up.
    static constexpr std::chrono::seconds kTimedFetchTimeout{60};

    // A window with an empty list, an empty filter, an empty status text and the count "0"; errors of the fetch go to errors; friends (which must outlive the state) is the friends book, an empty one in memory when null.
    explicit WindowState(report::ErrorReporter& errors, friends::FriendBook* friends = nullptr);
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
    // The same for an answer already read into its table, holdsTable telling whether it has one (see players::ParsePage).
    void showPage(players::PlayerTable&& stats, bool holdsTable);
    // A new player table: the list shows it under the filter in page order, the status text is emptied and the count shown.
    void showTable(players::PlayerTable&& stats);
    // A caption edited in place at display row < count(): shown, and sorted by, until the next fill.
    void editCaption(std::size_t row, std::string_view utf8);
    // A character typed while the focus is at where, as one UTF-16 code unit (a character beyond the Basic Multilingual Plane comes as two calls, high half first).
    TypedKey typed(FocusPlace where, char16_t unit);

    // The fetch's shown actions: FetchStarting, ShowStatus, HandOverPage, ReportError and FetchEnded; every other action does nothing. A timed fetch keeps the sort column and shows its error in the status line instead of the box.
    void carryOut(const fetch::FetchAction& action) override;

    // Replaces the clocks (for tests); an empty one keeps the system's.
    void setClocks(Clock steady, WallClock wall);
    // Reads the friends book; what is wrong with its file goes to the status line.
    void loadFriends();
    // Whether the player at display row < count() is a friend; constant time, whatever the list's size.
    bool isFriendRow(std::size_t row) const noexcept;
    // Makes the player at display row < count() a friend or no longer one; a failed save goes to the status line.
    void setFriendRow(std::size_t row, bool isFriend);
    // Adds a friend by the UTF-8 name; empty when done, otherwise why not (UTF-8).
    std::string addFriendNamed(std::string_view utf8);
    // Removes the friend of these Windows-1251 bytes; a failed save goes to the status line.
    void removeFriend(std::string_view name1251);
    // Every friend in the file's order, with «в игре» or when last seen.
    std::vector<FriendEntry> friendEntries() const;
    // Whether any friend is listed.
    bool hasFriends() const noexcept { return !m_friends->list().empty(); }

    // «Только друзья»: only friends are shown, under the name filter too.
    void setOnlyFriends(bool only);
    bool onlyFriends() const noexcept { return m_onlyFriends; }
    // «Сообщать о друзьях»: friends coming online are announced.
    void setNotices(bool on);
    bool noticesOn() const noexcept { return m_notices; }
    // «Обновлять каждые…»: the minutes between the end of one fetch and a timed one, 0 for never.
    void setRefreshMinutes(int minutes);
    int refreshMinutes() const noexcept { return m_refreshMinutes; }
    // Whether a timed refresh is due now: an interval is set, it has passed since the last fetch ended (or the window was made), no fetch is running and no modal box is open.
    bool refreshDue() const;
    // How long until refreshDue() may become true, or nullopt with no interval set; a short wait while a fetch or a box is in the way.
    std::optional<std::chrono::milliseconds> untilRefresh() const;
    // A modal box opens or closes; a timed refresh waits while one is open.
    void modalOpened() noexcept { ++m_modalBoxes; }
    void modalClosed() noexcept {
        if (m_modalBoxes > 0) --m_modalBoxes;
    }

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
    void refill();
    list::PlayerRows::RowKeep friendsKeep() const;
    void friendsChangedByUser(const std::string& error);
    void noteFriendsOnline();

    report::ErrorReporter& m_errors;
    friends::FriendBook m_ownFriends;
    friends::FriendBook* m_friends;
    Clock m_clock;
    WallClock m_wallClock;
    std::vector<WindowStateView*> m_views;
    list::PlayerRows m_rows;
    list::NameFilter m_filter;
    int m_sortColumn = -1;
    std::string m_statusText;
    std::string m_shownCount = "0";
    char16_t m_highSurrogate = 0;

    bool m_onlyFriends = false;
    bool m_notices = true;
    int m_refreshMinutes = 0;
    bool m_fetchRunning = false;
    bool m_timedFetch = false;
    int m_modalBoxes = 0;
    std::chrono::steady_clock::time_point m_lastFetchEnded;
    // The friends online in the last successful fetch's table, by Windows-1251 name; nullopt before the first.
    std::optional<std::vector<std::string>> m_friendsOnline;
};

} // namespace varkon::window
