// SPDX-License-Identifier: MIT
#include "cli/player_watch.h"

#include <utility>

namespace varkon::cli {
namespace {

// The players of group as events, in the order the list shows them under sortColumn.
void AppendEvents(std::vector<WatchLine>& lines, WatchEvent event, const players::PlayerTable& group, int sortColumn) {
    // The group was filtered when it was built, so an empty filter keeps all its rows and this
    // call only orders them. The records view into group, which must therefore outlive the lines.
    for (const std::uint32_t row : list::ShownRows(group, list::NameFilter(), sortColumn))
        lines.push_back({event, group[row]});
}

} // namespace

PlayerWatch::PlayerWatch(list::NameFilter filter, int sortColumn, const friends::FriendList* friends)
    : m_filter(std::move(filter)), m_sortColumn(sortColumn), m_friends(friends) {}

// Compares names in both directions: after Anna and Boris, a table with Boris and Vera gives Left
// for Anna and Joined for Vera. Changed figures alone give no event. Call it only for successful
// fetches, or an empty table would report everyone as gone.
std::vector<WatchLine> PlayerWatch::update(const players::PlayerTable& stats) {
    // A table keeps its players' texts; the events' players are views into the watch's own tables.
    const auto add = [](players::PlayerTable& table, const players::PlayerRecord& p) {
        players::AddPlayer(table, p.name, p.karma, p.kills, p.fame, p.guild);
    };
    players::PlayerTable current;
    std::unordered_set<std::string> names;
    // Page order makes the first row of a repeated name the one that is kept.
    for (const std::uint32_t row : list::ShownRows(stats, m_filter, -1)) {
        if (m_friends != nullptr && !m_friends->contains(stats[row].name)) continue;
        if (names.insert(std::string(stats[row].name)).second) add(current, stats[row]);
    }

    std::vector<WatchLine> lines;
    // Emptying these tables ends the life of the texts in the lines returned last time.
    m_left = {};
    m_joined = {};
    if (m_seenOnce) {
        for (const players::PlayerRecord& player : m_last)
            if (!names.contains(std::string(player.name))) add(m_left, player);
        for (const players::PlayerRecord& player : current)
            if (!m_lastNames.contains(std::string(player.name))) add(m_joined, player);
    }
    // A flag rather than an empty m_last marks the first call, so players arriving after an empty
    // first table are Joined, not Online.
    const bool first = !m_seenOnce;
    m_seenOnce = true;
    // Replaced only after both comparisons, and before the Online lines are made, which must view
    // into the member and not the local table.
    m_last = std::move(current);
    m_lastNames = std::move(names);
    if (first) {
        AppendEvents(lines, WatchEvent::Online, m_last, m_sortColumn);
    } else {
        AppendEvents(lines, WatchEvent::Left, m_left, m_sortColumn);
        AppendEvents(lines, WatchEvent::Joined, m_joined, m_sortColumn);
    }
    return lines;
}

const char* WatchEventName(WatchEvent event) noexcept {
    switch (event) {
    case WatchEvent::Online: return "online";
    case WatchEvent::Joined: return "joined";
    case WatchEvent::Left: return "left";
    }
    return "";
}

} // namespace varkon::cli
