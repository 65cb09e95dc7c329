// SPDX-License-Identifier: MIT
#include "core/window/window_state.h"

#include "core/list/list_rules.h"
#include "core/platform/user_files.h"
#include "core/players/page_parser.h"
#include "core/text/codepage1251.h"
#include "core/text/utf8_text.h"
#include "core/window/window_layout.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

namespace varkon::window {

namespace {

// Turns user input and fetch actions into changes of the player rows, the friends and the status
// text, and passes them on to the registered views. A fetch enters through carryOut, which hands
// its table to showPage and showTable; these fill the rows, put the views back on the same players
// and compare the friends online with those of the previous table. Refills run inside changeRows,
// so views hear before and after. Names are compared as Windows-1251 bytes and converted to UTF-8
// for display. The fetch flags and the box count kept by carryOut feed untilRefresh.
std::string SeenText(std::time_t when) {
    const std::tm local = platform::LocalCalendarTime(when);
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, so tm_mon 0 with tm_year 124 prints as 01 and
    // 2024.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return text;
}

} // namespace

std::string RefreshChoiceText(int minutes) {
    switch (minutes) {
    case 0: return kRefreshOffText;
    case 1: return "1 минуту";
    case 2: return "2 минуты";
    // Of kRefreshMinutes only 5 and 10 get here, and both take this plural form.
    default: return std::to_string(minutes) + " минут";
    }
}

std::string FriendsOnlineNotice(const std::vector<std::string>& names1251) {
    std::string notice = "В игре: ";
    for (std::size_t i = 0; i < names1251.size(); ++i) {
        if (i > 0) notice += ", ";
        notice += text::Cp1251ToUtf8(names1251[i]);
    }
    return notice;
}

// m_clock must be declared before m_lastFetchEnded, whose initializer calls it. The first refresh
// interval therefore runs from construction.
WindowState::WindowState(report::ErrorReporter& errors, friends::FriendBook* friends)
    : m_errors(errors), m_friends(friends != nullptr ? friends : &m_ownFriends),
      m_clock(&std::chrono::steady_clock::now), m_wallClock([] { return std::time(nullptr); }),
      m_lastFetchEnded(m_clock()) {}

void WindowState::setClocks(Clock steady, WallClock wall) {
    if (steady) m_clock = std::move(steady);
    if (wall) m_wallClock = std::move(wall);
    // The interval starts again on the new clock, because a time point taken from the old one
    // cannot be compared with it.
    m_lastFetchEnded = m_clock();
}

void WindowState::addView(WindowStateView* view) {
    // Null and an already registered view are ignored, so a view hears of each change once however
    // often it was added.
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void WindowState::removeView(WindowStateView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// Runs change between the two row notices. Views must not add or remove views from inside a
// notice, because the loops walk m_views itself.
template <typename Change>
void WindowState::changeRows(RowChange kind, Change&& change) {
    // Read before change runs, since a fill or a sort can alter sortedBy().
    const int indicator = m_rows.sortedBy();
    for (WindowStateView* view : m_views) view->rowsAboutToChange(kind);
    change();
    for (WindowStateView* view : m_views) view->rowsChanged(kind);
    if (m_rows.sortedBy() != indicator)
        for (WindowStateView* view : m_views) view->sortIndicatorChanged(m_rows.sortedBy());
}

void WindowState::setFilterText(std::string_view utf8) {
    m_filter = list::FilterOfUtf8(utf8);
    refill();
}

void WindowState::refill() {
    changeRows(RowChange::Refill, [this] { m_rows.fill(m_filter, m_sortColumn, friendsKeep()); });
    showCount();
}

// An empty function means that no row is held back. The lambda reads m_rows.table() when it is
// called, so it judges by the table held at that moment.
list::PlayerRows::RowKeep WindowState::friendsKeep() const {
    if (!m_onlyFriends) return {};
    return [this](std::uint32_t player) { return m_friends->contains(m_rows.table()[player].name); };
}

void WindowState::sortBy(int column) {
    // Remembered even if no row moves now, because the next refill sorts by it.
    m_sortColumn = column;
    if (m_rows.sortMovesRows(column))
        changeRows(RowChange::Reorder, [this, column] { m_rows.sort(column); });
    else if (list::IsSortColumn(column) && m_rows.sortedBy() != column) {
        // The rows already stand in this column's order, so only the header mark changes and the
        // views are spared a row change.
        m_rows.sort(column);
        for (WindowStateView* view : m_views) view->sortIndicatorChanged(m_rows.sortedBy());
    }
}

void WindowState::fetchStarting() {
    m_sortColumn = -1;
}

void WindowState::showStatus(std::string utf8) {
    m_statusText = std::move(utf8);
    for (WindowStateView* view : m_views) view->statusChanged(m_statusText);
}

void WindowState::showPage(std::string_view page) {
    bool holdsTable = false;
    players::PlayerTable stats = players::ParsePage(page, &m_rows.tableBlocks(), &holdsTable);
    showPage(std::move(stats), holdsTable);
}

void WindowState::showPage(players::PlayerTable&& stats, bool holdsTable) {
    if (!holdsTable) {
        // An answer that is no status page is a failure, not a server with nobody on it: the list stays.
        showStatus(kNoTableText);
        return;
    }
    showTable(std::move(stats));
}

// The order of steps matters: the names are taken from the old table, then the table is replaced,
// and only then are the places looked up and the friends compared.
void WindowState::showTable(players::PlayerTable&& stats) {
    // Each view's selected and top players, by name, to be found again in the new table.
    struct Kept {
        WindowStateView* view;
        std::optional<std::string> selected;
        std::optional<std::string> top;
    };
    // Returns a copy, because the table holding the name is replaced before the name is looked up
    // again. A missing row or one past the end, such as row 5 of 5, gives nullopt.
    const auto nameAt = [this](std::optional<std::size_t> row) -> std::optional<std::string> {
        if (!row || *row >= m_rows.size()) return std::nullopt;
        return std::string(m_rows.table()[m_rows.player(*row)].name);
    };
    std::vector<Kept> kept;
    for (WindowStateView* view : m_views) {
        const ShownPlace place = view->shownPlace();
        Kept names{view, nameAt(place.selected), nameAt(place.top)};
        if (names.selected || names.top) kept.push_back(std::move(names));
    }
    // The user's sort stays over a timed refresh; the user's own refresh has forgotten it.
    const int sortColumn = m_timedFetch ? m_sortColumn : -1;
    changeRows(RowChange::Refill,
               [this, &stats, sortColumn] { m_rows.setTable(std::move(stats), m_filter, sortColumn, friendsKeep()); });
    // Emptied before noteFriendsOnline, whose friend count or error may then take its place.
    showStatus({});
    showCount();
    if (!kept.empty()) {
        // A player who left or is now filtered out gives nullopt; among equal names the first row
        // wins.
        const auto rowNamed = [this](const std::optional<std::string>& name) -> std::optional<std::size_t> {
            if (!name) return std::nullopt;
            for (std::size_t row = 0; row < m_rows.size(); ++row)
                if (m_rows.table()[m_rows.player(row)].name == *name) return row;
            return std::nullopt;
        };
        for (const Kept& place : kept) place.view->restorePlace({rowNamed(place.selected), rowNamed(place.top)});
    }
    noteFriendsOnline();
}

// Works on the whole table, so a friend hidden by the filter still counts. With A and B online
// before and B and C now, only C has joined.
void WindowState::noteFriendsOnline() {
    std::vector<std::string> online;
    if (hasFriends()) {
        // Counts a name once even if the page lists it twice.
        std::unordered_set<std::string_view> seen;
        for (const players::PlayerRecord& player : m_rows.table())
            if (m_friends->contains(player.name) && seen.insert(player.name).second) online.emplace_back(player.name);
    }
    // Before the first table there is nothing to compare with, so friends already playing then are
    // not announced.
    const bool first = !m_friendsOnline;
    std::vector<std::string> joined;
    if (!first) {
        // These views point into m_friendsOnline, so the comparison has to finish before that list
        // is overwritten below.
        const std::unordered_set<std::string_view> before(m_friendsOnline->begin(), m_friendsOnline->end());
        for (const std::string& name : online)
            if (!before.contains(name)) joined.push_back(name);
    }
    // Stored even when no friend is listed, so that the next table is no longer taken for the
    // first.
    m_friendsOnline = online;
    if (!hasFriends()) return;
    const std::string error = m_friends->noteSeen(online, m_wallClock());
    showStatus(!error.empty() ? error : "Друзей в игре: " + std::to_string(online.size()));
    for (WindowStateView* view : m_views) view->friendsChanged();
    if (m_notices && !joined.empty()) {
        const std::string notice = FriendsOnlineNotice(joined);
        for (WindowStateView* view : m_views) view->friendsCameOnline(notice);
    }
}

// The views are told even when loading reports a problem, since the book may differ from what they
// have drawn.
void WindowState::loadFriends() {
    const std::string problem = m_friends->load();
    if (!problem.empty()) showStatus(problem);
    if (m_onlyFriends) refill();
    for (WindowStateView* view : m_views) view->friendsChanged();
}

// A display row is a position on screen; m_rows.player turns it into the table index that holds
// the name.
bool WindowState::isFriendRow(std::size_t row) const noexcept {
    return hasFriends() && row < m_rows.size() && m_friends->contains(m_rows.table()[m_rows.player(row)].name);
}

void WindowState::setFriendRow(std::size_t row, bool isFriend) {
    if (row >= m_rows.size()) return;
    const std::string name(m_rows.table()[m_rows.player(row)].name);
    const std::string error = isFriend ? m_friends->add(name) : m_friends->remove(name);
    // A friend marked while online is not "come online" at the next fetch.
    if (isFriend && error.empty() && m_friendsOnline &&
        std::find(m_friendsOnline->begin(), m_friendsOnline->end(), name) == m_friendsOnline->end())
        m_friendsOnline->push_back(name);
    friendsChangedByUser(error);
}

// Gives the reason for a refusal back to the caller and leaves the status line alone, unlike
// setFriendRow.
std::string WindowState::addFriendNamed(std::string_view utf8) {
    // The encoding has to be exact: friends are matched by bytes, so a substituted character would
    // name a different player or none.
    const text::Cp1251Encoding name = text::EncodeCp1251Exactly(utf8);
    if (name.result == text::Cp1251Encoding::Result::MalformedUtf8) return "Имя не в кодировке UTF-8";
    if (name.result == text::Cp1251Encoding::Result::Unrepresentable)
        return "В имени есть символ, которого нет в кодировке Windows-1251";
    if (name.bytes.empty()) return "Введите имя игрока";
    if (m_friends->contains(name.bytes)) return "Этот игрок уже в друзьях";
    const std::string error = m_friends->add(name.bytes);
    if (!error.empty()) return error;
    // A player already in the table is noted as online, or the next fetch would announce them. The
    // break notes the name once even if it is listed twice.
    if (m_friendsOnline) {
        for (const players::PlayerRecord& player : m_rows.table())
            if (player.name == name.bytes) {
                m_friendsOnline->push_back(name.bytes);
                break;
            }
    }
    friendsChangedByUser({});
    return {};
}

void WindowState::removeFriend(std::string_view name1251) {
    friendsChangedByUser(m_friends->remove(name1251));
}

// Common end of the user's changes to the book. Rows are refilled only under the friends-only
// choice, where membership decides what is shown.
void WindowState::friendsChangedByUser(const std::string& error) {
    if (!error.empty()) showStatus(error);
    if (m_onlyFriends) refill();
    for (WindowStateView* view : m_views) view->friendsChanged();
}

std::vector<FriendEntry> WindowState::friendEntries() const {
    std::vector<FriendEntry> entries;
    for (const std::string& name : m_friends->list().names()) {
        FriendEntry entry{name, text::Cp1251ToUtf8(name), {}};
        // Being in the last table takes precedence over a stored time; a friend with neither keeps
        // an empty text.
        if (m_friendsOnline &&
            std::find(m_friendsOnline->begin(), m_friendsOnline->end(), name) != m_friendsOnline->end())
            entry.seen = kOnlineText;
        else if (const auto when = m_friends->lastSeen(name))
            entry.seen = SeenText(*when);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WindowState::setOnlyFriends(bool only) {
    if (only == m_onlyFriends) return;
    m_onlyFriends = only;
    refill();
    for (WindowStateView* view : m_views) view->friendsChanged();
}

void WindowState::setNotices(bool on) {
    if (on == m_notices) return;
    m_notices = on;
    for (WindowStateView* view : m_views) view->friendsChanged();
}

void WindowState::setRefreshMinutes(int minutes) {
    // A value outside the offered choices, such as 3, turns the refresh off.
    if (std::find(std::begin(kRefreshMinutes), std::end(kRefreshMinutes), minutes) == std::end(kRefreshMinutes))
        minutes = 0;
    if (minutes == m_refreshMinutes) return;
    m_refreshMinutes = minutes;
    for (WindowStateView* view : m_views) view->friendsChanged();
}

// Relies on untilRefresh returning exactly zero only when the refresh is due.
bool WindowState::refreshDue() const {
    const auto wait = untilRefresh();
    return wait && wait->count() == 0;
}

std::optional<std::chrono::milliseconds> WindowState::untilRefresh() const {
    if (m_refreshMinutes <= 0) return std::nullopt;
    // A running fetch or an open box is waited out; its end starts the interval again or is seen at the next look.
    if (m_fetchRunning || m_modalBoxes > 0) return std::chrono::milliseconds(1000);
    const auto due = m_lastFetchEnded + std::chrono::minutes(m_refreshMinutes);
    const auto now = m_clock();
    if (now >= due) return std::chrono::milliseconds(0);
    // Rounded up, so 0.4 ms left gives 1 ms: the result is not zero before the time has come, and
    // a timer set to it does not fire early.
    return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

// A row past the end is ignored, and the views are not told of the edit.
void WindowState::editCaption(std::size_t row, std::string_view utf8) {
    if (row < m_rows.size()) m_rows.editCaption(row, text::Utf8ToCp1251(utf8));
}

// Keeps the first half of a surrogate pair between calls. For U+1F600, D83D is stored and
// swallowed, then DE00 completes it and starts the filter with the four UTF-8 bytes.
TypedKey WindowState::typed(FocusPlace where, char16_t unit) {
    TypedKey key;
    if (where == FocusPlace::FilterBox) {
        // A half left over from elsewhere must not join a character typed after the focus returns.
        m_highSurrogate = 0;
        return key;
    }
    // On the menu bar the control keys (Escape, Enter) belong to the bar; a character leaves it and starts a filter.
    if (where == FocusPlace::MenuBar && unit < 32) return key;
    if (text::IsHighSurrogate(unit)) {
        m_highSurrogate = unit;
        key.swallowed = true;
        return key;
    }
    key.startsFilter = true;
    // filterText stays empty here, so a control character starts the filter with an empty box.
    if (unit < 32) {
        key.swallowed = true;
    } else {
        std::u16string typedText;
        // A stored half is used only if a low half follows; otherwise it is dropped and the new
        // unit stands alone.
        if (m_highSurrogate != 0 && text::IsLowSurrogate(unit)) typedText.push_back(m_highSurrogate);
        typedText.push_back(unit);
        key.filterText = text::Utf8FromUtf16(typedText);
    }
    m_highSurrogate = 0;
    return key;
}

void WindowState::carryOut(const fetch::FetchAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, fetch::action::FetchStarting>) {
                m_fetchRunning = true;
                // Not reset by FetchEnded, so a table or an error that comes after it is still
                // treated by the kind of its fetch.
                m_timedFetch = a.timed;
                if (!a.timed) fetchStarting();
            } else if constexpr (std::is_same_v<A, fetch::action::ShowStatus>)
                showStatus(a.text);
            else if constexpr (std::is_same_v<A, fetch::action::HandOverPage>)
                showPage(std::move(*a.table), a.holdsTable);
            else if constexpr (std::is_same_v<A, fetch::action::FetchEnded>) {
                m_fetchRunning = false;
                // The interval counts from the end of a fetch, so a slow one does not make the
                // next due at once.
                m_lastFetchEnded = m_clock();
            } else if constexpr (std::is_same_v<A, fetch::action::ReportError>) {
                // The window's own form of an error where it has one.
                const std::string& text = a.windowText.empty() ? a.text : a.windowText;
                // Nobody asked for a timed fetch: its failure is told without stopping the user.
                if (m_timedFetch) {
                    showStatus(text);
                    return;
                }
                // Keeps timed refreshes waiting for as long as reportError has not returned.
                ++m_modalBoxes;
                m_errors.reportError(text);
                modalClosed();
            }
        },
        action);
}

std::string WindowState::countText() const {
    return std::to_string(m_rows.size());
}

// Tells the views only when the text differs. As m_shownCount starts as "0", an empty first list
// sends no notice.
void WindowState::showCount() {
    std::string count = countText();
    if (count == m_shownCount) return;
    m_shownCount = std::move(count);
    for (WindowStateView* view : m_views) view->countChanged(m_shownCount);
}

} // namespace varkon::window
