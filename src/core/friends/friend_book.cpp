// SPDX-License-Identifier: MIT
#include "core/friends/friend_book.h"

#include "core/platform/user_files.h"
#include "core/text/codepage1251.h"

#include <charconv>
#include <utility>

namespace varkon::friends {
namespace {

using platform::FileText;

// Keeps the friend list and the last-seen times in memory in step with their two files. Nothing is
// read until load is called. add and remove both go through change, which edits a freshly read
// copy of the list, while noteSeen merges the times in memory with those in the file before it
// writes. Empty paths switch the disk off.
std::string NotReadText(const std::string& path, const std::string& error) {
    return "Файл друзей " + path + " не прочитан: " + error;
}

} // namespace

// An empty folder leaves both paths empty, which is what the other methods test to stay in memory.
FriendBook::FriendBook(std::string folder) {
    if (folder.empty()) return;
    m_friendsPath = platform::PathIn(folder, kFriendsFileName);
    m_lastSeenPath = platform::PathIn(folder, kLastSeenFileName);
}

std::string FriendBook::load() {
    if (m_friendsPath.empty()) return {};
    const FileText file = platform::ReadWholeFile(m_friendsPath);
    // Leaving here keeps the list and the times of an earlier load as they were.
    if (file.result == FileText::Result::Failed) return NotReadText(m_friendsPath, file.error);
    m_list = FriendList::FromText(file.bytes);
    // Read before the bad lines are looked at, so that a faulty line in the friends file does not
    // cost the times.
    m_lastSeen = readLastSeen();
    if (m_list.badLines().empty()) return {};
    const BadLine& bad = m_list.badLines().front();
    std::string problem = "Файл друзей " + m_friendsPath + ", строка " + std::to_string(bad.number) + ": " + bad.reason;
    // Only the first bad line is described; with three of them the text ends with the count 2.
    if (m_list.badLines().size() > 1)
        problem += " (и ещё строк с ошибками: " + std::to_string(m_list.badLines().size() - 1) + ")";
    return problem;
}

std::string FriendBook::add(std::string_view name1251) {
    return change(name1251, true);
}

std::string FriendBook::remove(std::string_view name1251) {
    return change(name1251, false);
}

std::string FriendBook::change(std::string_view name1251, bool add) {
    if (m_friendsPath.empty()) {
        add ? m_list.add(name1251) : m_list.remove(name1251);
        return {};
    }
    // Another window may have changed the file since it was read: this change goes over what is there now.
    const FileText file = platform::ReadWholeFile(m_friendsPath);
    // Stops before the save: a list built from a failed read would overwrite the friends still in
    // the file.
    if (file.result == FileText::Result::Failed) return NotReadText(m_friendsPath, file.error);
    FriendList fresh = FriendList::FromText(file.bytes);
    const bool changed = add ? fresh.add(name1251) : fresh.remove(name1251);
    // Without a change the file is not rewritten, yet the fresh list is still taken over below,
    // and with it what other windows saved.
    if (changed) {
        const std::string error = platform::SaveFileAtomically(m_friendsPath, fresh.toText());
        // m_list is not touched when the save fails, so memory does not show a change that the
        // disk lacks.
        if (!error.empty()) return "Список друзей не сохранён в " + m_friendsPath + ": " + error;
    }
    m_list = std::move(fresh);
    return {};
}

std::optional<std::time_t> FriendBook::lastSeen(std::string_view name1251) const {
    const auto seen = m_lastSeen.find(name1251);
    if (seen == m_lastSeen.end()) return std::nullopt;
    return seen->second;
}

std::map<std::string, std::time_t, std::less<>> FriendBook::readLastSeen() const {
    std::map<std::string, std::time_t, std::less<>> seen;
    if (m_lastSeenPath.empty()) return seen;
    const FileText file = platform::ReadWholeFile(m_lastSeenPath);
    std::string_view rest = file.bytes;
    // Each line: the time in seconds since 1970 UTC, a tab, the name in UTF-8. Anything else is skipped.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        long long when = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + tab, when);
        // The number must reach right up to the tab: "12x", a tab and a name stops at the x and is
        // skipped.
        if (error != std::errc() || stop != line.data() + tab) continue;
        const text::Cp1251Encoding name = text::EncodeCp1251Exactly(line.substr(tab + 1));
        if (name.result != text::Cp1251Encoding::Result::Exact || name.bytes.empty()) continue;
        std::time_t& kept = seen[name.bytes];
        // A new entry starts at 0 and the latest time wins: lines with 100 and then 50 for one
        // name keep 100, and a negative time becomes 0.
        kept = std::max(kept, static_cast<std::time_t>(when));
    }
    return seen;
}

std::string FriendBook::noteSeen(const std::vector<std::string>& online1251, std::time_t when) {
    if (online1251.empty()) return {};
    for (const std::string& name : online1251) m_lastSeen[name] = when;
    if (m_lastSeenPath.empty()) return {};
    // Another window's later times are kept; friends no longer listed are dropped.
    for (const auto& [name, seenThere] : readLastSeen()) {
        const auto kept = m_lastSeen.find(name);
        if (kept != m_lastSeen.end() && kept->second < seenThere) kept->second = seenThere;
    }
    std::string text;
    for (const auto& [name, seen] : m_lastSeen) {
        // Only the file leaves these names out; their times stay in m_lastSeen, so lastSeen still
        // answers for them.
        if (!m_list.contains(name)) continue;
        text += std::to_string(static_cast<long long>(seen));
        text += '\t';
        text += text::Cp1251ToUtf8(name);
        text += '\n';
    }
    const std::string error = platform::SaveFileAtomically(m_lastSeenPath, text);
    return error.empty() ? std::string() : "Время последнего появления друзей не сохранено: " + error;
}

} // namespace varkon::friends
