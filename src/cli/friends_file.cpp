// SPDX-License-Identifier: MIT
#include "cli/friends_file.h"

#include "core/friends/friend_book.h"
#include "core/platform/user_files.h"

namespace varkon::cli {

// Each failure returns early with the error set and the list unset, so a caller need only test the
// list.
FriendsFile ReadFriendsFile(const std::string& path) {
    FriendsFile file;
    std::string where = path;
    if (where.empty()) {
        const std::string folder = platform::UserFilesFolder();
        if (folder.empty()) {
            file.error = "no folder for the friends file: give --friends FILE";
            return file;
        }
        where = platform::PathIn(folder, friends::FriendBook::kFriendsFileName);
    }
    // From here on, where is the path actually read, so messages name the real file even when the
    // default was used.
    const platform::FileText text = platform::ReadWholeFile(where);
    if (text.result == platform::FileText::Result::Missing) {
        file.error = where + ": no such friends file";
        return file;
    }
    if (text.result == platform::FileText::Result::Failed) {
        file.error = where + ": " + text.error;
        return file;
    }
    friends::FriendList list = friends::FriendList::FromText(text.bytes);
    if (!list.badLines().empty()) {
        // Just the first bad line is reported, in the form "friends.txt:3: not UTF-8". One such
        // line rejects the whole file, so no friend is dropped unnoticed.
        const friends::BadLine& bad = list.badLines().front();
        file.error = where + ":" + std::to_string(bad.number) + ": " +
                     (bad.kind == friends::BadLine::Kind::NotUtf8 ? "not UTF-8" : "a character Windows-1251 lacks");
        return file;
    }
    file.list = std::move(list);
    return file;
}

} // namespace varkon::cli
