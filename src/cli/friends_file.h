// SPDX-License-Identifier: MIT
#pragma once

#include "core/friends/friend_list.h"

#include <optional>
#include <string>

namespace varkon::cli {

// The friends --friends names, or why they cannot be used.
struct FriendsFile {
    std::optional<friends::FriendList> list; // set when every line of the file could be read
    std::string error;                       // otherwise one line naming the file (and the line)
};

// Reads the friends file at the UTF-8 path, or the windows' own file for an empty path; a missing or unreadable file, or any line that is not UTF-8 or has a character Windows-1251 lacks, is an error.
FriendsFile ReadFriendsFile(const std::string& path);

} // namespace varkon::cli
