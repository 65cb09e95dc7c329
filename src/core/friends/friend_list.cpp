// SPDX-License-Identifier: MIT
#include "core/friends/friend_list.h"

#include "core/text/codepage1251.h"

#include <algorithm>

namespace varkon::friends {

// Keeps the file as a sequence of lines, m_lines, and derives the rest from it. FromText, add and
// remove change the lines and then call index, which rebuilds the name set, the order and the bad
// lines; an edit without that call would leave them stale. toText writes from m_lines alone, so
// lines that name nobody survive a save.
FriendList FriendList::FromText(std::string_view bytes) {
    FriendList list;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        Line line{std::string(text), std::nullopt};
        if (!text.empty()) {
            text::Cp1251Encoding name = text::EncodeCp1251Exactly(text);
            if (name.result == text::Cp1251Encoding::Result::Exact) line.name1251 = std::move(name.bytes);
        }
        list.m_lines.push_back(std::move(line));
    }
    list.index();
    return list;
}

void FriendList::index() {
    m_badLines.clear();
    m_order.clear();
    m_names.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.name1251) {
            // A repeated name keeps its line but enters the order once, as insert reports whether
            // the name was new.
            if (m_names.insert(*line.name1251).second) m_order.push_back(*line.name1251);
            continue;
        }
        if (line.text.empty()) continue;
        // The lines keep no reason for a failed encoding, so a bad line is encoded again to learn
        // it.
        const bool notUtf8 = text::EncodeCp1251Exactly(line.text).result == text::Cp1251Encoding::Result::MalformedUtf8;
        m_badLines.push_back({i + 1, notUtf8 ? BadLine::Kind::NotUtf8 : BadLine::Kind::NotIn1251,
                              notUtf8 ? "не в кодировке UTF-8" : "символ, которого нет в кодировке Windows-1251"});
    }
}

bool FriendList::contains(std::string_view name1251) const noexcept {
    return !m_names.empty() && m_names.find(name1251) != m_names.end();
}

bool FriendList::add(std::string_view name1251) {
    if (name1251.empty() || contains(name1251)) return false;
    m_lines.push_back({text::Cp1251ToUtf8(name1251), std::string(name1251)});
    index();
    return true;
}

bool FriendList::remove(std::string_view name1251) {
    const auto gone = std::remove_if(m_lines.begin(), m_lines.end(),
                                     [name1251](const Line& line) { return line.name1251 == name1251; });
    if (gone == m_lines.end()) return false;
    m_lines.erase(gone, m_lines.end());
    index();
    return true;
}

std::string FriendList::toText() const {
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
        // A last line without a line end gains one here, and CR LF comes back as LF.
        text += '\n';
    }
    return text;
}

} // namespace varkon::friends
