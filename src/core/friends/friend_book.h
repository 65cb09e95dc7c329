// SPDX-License-Identifier: MIT
#pragma once

#include "core/friends/friend_list.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varkon::friends {

// The user's friends as kept on disk, shared by every window and the command: the friends file (one UTF-8 name
// per line) and beside it the time each friend was last seen online. A change re-reads the file, applies only
// itself and puts a new file in the old one's place in one step, so that two windows open at once keep each
// other's changes and a crash mid-save leaves the old list whole. A file that cannot be read is never written.
class FriendBook {
public:
    // The names of the two files within the folder.
    static constexpr const char* kFriendsFileName = "friends.txt";
    static constexpr const char* kLastSeenFileName = "last-seen.txt";

    // A book kept in folder (UTF-8); with an empty folder it lives in memory only and every save succeeds.
    explicit FriendBook(std::string folder = {});

    // Reads both files; what is wrong with the friends file, once, for the status line (UTF-8), or empty.
    std::string load();
    // The friends as last read or changed.
    const FriendList& list() const noexcept { return m_list; }
    // Whether the player named by these Windows-1251 bytes is a friend.
    bool contains(std::string_view name1251) const noexcept { return m_list.contains(name1251); }
    // The friends file's path, UTF-8; empty for a book in memory.
    const std::string& friendsPath() const noexcept { return m_friendsPath; }

    // Makes the player named by these Windows-1251 bytes a friend, or no longer one, on disk too; empty when done, otherwise why not (UTF-8).
    std::string add(std::string_view name1251);
    std::string remove(std::string_view name1251);

    // When the friend was last seen online, if ever.
    std::optional<std::time_t> lastSeen(std::string_view name1251) const;
    // The friends online (Windows-1251 names) were seen at when: kept, and written in one save; empty when done, otherwise why not (UTF-8).
    std::string noteSeen(const std::vector<std::string>& online1251, std::time_t when);

private:
    std::string change(std::string_view name1251, bool add);
    std::map<std::string, std::time_t, std::less<>> readLastSeen() const;

    std::string m_friendsPath;
    std::string m_lastSeenPath;
    FriendList m_list;
    std::map<std::string, std::time_t, std::less<>> m_lastSeen; // by Windows-1251 name
};

} // namespace varkon::friends
