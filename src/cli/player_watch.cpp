#include "cli/player_watch.h"

#include "list/list_rules.h"

#include <utility>

namespace varkon::cli {
namespace {

// The players of group as events, in the order the list shows them under sortColumn.
void AppendEvents(std::vector<WatchLine>& lines, WatchEvent event, const players::Stats& group, int sortColumn) {
    for (const std::uint32_t row : list::ShownRows(group, "", sortColumn)) lines.push_back({event, group[row]});
}

} // namespace

PlayerWatch::PlayerWatch(std::optional<std::string> filter, int sortColumn)
    : m_filter(std::move(filter)), m_sortColumn(sortColumn) {}

std::vector<WatchLine> PlayerWatch::update(const players::Stats& stats) {
    players::Stats current;
    std::unordered_set<std::string> names;
    if (m_filter) {
        for (const std::uint32_t row : list::ShownRows(stats, *m_filter, -1))
            if (names.insert(stats[row].Name).second) current.push_back(stats[row]);
    }

    std::vector<WatchLine> lines;
    if (!m_seenOnce) {
        AppendEvents(lines, WatchEvent::Online, current, m_sortColumn);
    } else {
        players::Stats left;
        for (const players::TStat& player : m_last)
            if (!names.contains(player.Name)) left.push_back(player);
        players::Stats joined;
        for (const players::TStat& player : current)
            if (!m_lastNames.contains(player.Name)) joined.push_back(player);
        AppendEvents(lines, WatchEvent::Left, left, m_sortColumn);
        AppendEvents(lines, WatchEvent::Joined, joined, m_sortColumn);
    }
    m_seenOnce = true;
    m_last = std::move(current);
    m_lastNames = std::move(names);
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
