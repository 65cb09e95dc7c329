// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace varkon::friends {

// A line of the friends file that names no friend, and why.
struct BadLine {
    enum class Kind { NotUtf8, NotIn1251 };
    std::size_t number = 0; // counted from 1
    Kind kind = Kind::NotUtf8;
    std::string reason; // UTF-8, in Russian, for the status line
};

// The friends file's text: one name per line in UTF-8. A name is a friend when its Windows-1251 form equals a
// player's name bytes, so case and Ё matter as the page has them. Lines that name no friend (not UTF-8, or a
// character Windows-1251 lacks) are kept as they were, so that writing the list back loses nothing; empty lines
// are kept and name nobody.
class FriendList {
public:
    // The list of a file's bytes; a missing file is an empty text. LF or CR LF ends a line.
    static FriendList FromText(std::string_view bytes);

    // Whether the player named by these Windows-1251 bytes is a friend; constant time, no allocation.
    bool contains(std::string_view name1251) const noexcept;
    // Whether no line names a friend.
    bool empty() const noexcept { return m_names.empty(); }
    // The friends' Windows-1251 names in the file's order, each once.
    const std::vector<std::string>& names() const noexcept { return m_order; }
    // The lines that name no friend, in the file's order.
    const std::vector<BadLine>& badLines() const noexcept { return m_badLines; }

    // Adds the friend named by these Windows-1251 bytes as a new last line; false when already there or empty.
    bool add(std::string_view name1251);
    // Removes every line naming this friend; false when none did.
    bool remove(std::string_view name1251);
    // The file's text: the kept lines in order, each ending with LF, the friends' in UTF-8.
    std::string toText() const;

private:
    struct Line {
        std::string text; // as the file had it (without its line end), or the name in UTF-8 when added
        std::optional<std::string> name1251;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    void index();

    std::vector<Line> m_lines;
    std::vector<BadLine> m_badLines;
    std::vector<std::string> m_order;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_names;
};

} // namespace varkon::friends
