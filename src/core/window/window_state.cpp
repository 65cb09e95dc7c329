// SPDX-License-Identifier: MIT
#include "core/window/window_state.h"

#include "core/list/list_rules.h"
#include "core/players/page_parser.h"
#include "core/text/codepage1251.h"
#include "core/text/utf8_text.h"
#include "core/window/window_layout.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace varkon::window {

WindowState::WindowState(report::ErrorReporter& errors) : m_errors(errors) {}

void WindowState::addView(WindowStateView* view) {
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void WindowState::removeView(WindowStateView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

template <typename Change>
void WindowState::changeRows(RowChange kind, Change&& change) {
    const int indicator = m_rows.sortedBy();
    for (WindowStateView* view : m_views) view->rowsAboutToChange(kind);
    change();
    for (WindowStateView* view : m_views) view->rowsChanged(kind);
    if (m_rows.sortedBy() != indicator)
        for (WindowStateView* view : m_views) view->sortIndicatorChanged(m_rows.sortedBy());
}

void WindowState::setFilterText(std::string_view utf8) {
    m_filter = list::FilterOfUtf8(utf8);
    changeRows(RowChange::Refill, [this] { m_rows.fill(m_filter, m_sortColumn); });
    showCount();
}

void WindowState::sortBy(int column) {
    m_sortColumn = column;
    if (m_rows.sortMovesRows(column))
        changeRows(RowChange::Reorder, [this, column] { m_rows.sort(column); });
    else if (list::IsSortColumn(column) && m_rows.sortedBy() != column) {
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
    if (!holdsTable) {
        // An answer that is no status page is a failure, not a server with nobody on it: the list stays.
        showStatus(kNoTableText);
        return;
    }
    showTable(std::move(stats));
}

void WindowState::showTable(players::PlayerTable&& stats) {
    changeRows(RowChange::Refill, [this, &stats] { m_rows.setTable(std::move(stats), m_filter, -1); });
    showStatus({});
    showCount();
}

void WindowState::editCaption(std::size_t row, std::string_view utf8) {
    if (row < m_rows.size()) m_rows.editCaption(row, text::Utf8ToCp1251(utf8));
}

TypedKey WindowState::typed(FocusPlace where, char16_t unit) {
    TypedKey key;
    if (where == FocusPlace::FilterBox) {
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
    if (unit < 32) {
        key.swallowed = true;
    } else {
        std::u16string typedText;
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
            if constexpr (std::is_same_v<A, fetch::action::FetchStarting>)
                fetchStarting();
            else if constexpr (std::is_same_v<A, fetch::action::ShowStatus>)
                showStatus(a.text);
            else if constexpr (std::is_same_v<A, fetch::action::HandOverPage>)
                showPage(a.page);
            else if constexpr (std::is_same_v<A, fetch::action::ReportError>)
                m_errors.reportError(a.text);
        },
        action);
}

std::string WindowState::countText() const {
    return std::to_string(m_rows.size());
}

void WindowState::showCount() {
    std::string count = countText();
    if (count == m_shownCount) return;
    m_shownCount = std::move(count);
    for (WindowStateView* view : m_views) view->countChanged(m_shownCount);
}

} // namespace varkon::window
