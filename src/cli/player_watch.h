// SPDX-License-Identifier: MIT
#pragma once

#include "core/friends/friend_list.h"
#include "core/list/list_rules.h"
#include "core/players/player_table.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace varkon::cli {

// What a watch reports about one player after a fetch.
enum class WatchEvent { Online, Joined, Left };

// One event: the player with the figures of the fetch that saw them (for Left, the last one that did); the
// texts view into the watch that gave the event and stay valid until its next update.
struct WatchLine {
    WatchEvent event;
    players::PlayerRecord player;
};

// The watch's memory between successful fetches: the watched players of the last one. A player is
// known by the exact bytes of the name, and of several rows with one name only the first counts.
class PlayerWatch {
public:
    // filter: what a watched name holds, as the list applies it; sortColumn: 0-4, or -1 for page order; friends, when given (it must outlive the watch), watches only the players it lists.
    PlayerWatch(list::NameFilter filter, int sortColumn, const friends::FriendList* friends = nullptr);

    // The events of one successful fetch's table, remembered for the next: the first call gives every watched player as Online, later ones those gone since the last call as Left, then those new as Joined, each group in the sort column's order.
    std::vector<WatchLine> update(const players::PlayerTable& stats);

private:
    list::NameFilter m_filter;
    int m_sortColumn;
    const friends::FriendList* m_friends;
    bool m_seenOnce = false;
    players::PlayerTable m_last;
    players::PlayerTable m_left;
    players::PlayerTable m_joined;
    std::unordered_set<std::string> m_lastNames;
};

// "online", "joined" or "left".
const char* WatchEventName(WatchEvent event) noexcept;

} // namespace varkon::cli
