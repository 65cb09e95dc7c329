// SPDX-License-Identifier: MIT
#include "literal_page_rules.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <string>

namespace varkon::reference {
namespace {

using Text = std::string;

// Signed, so that position arithmetic can fall below 1 without wrapping round.
long long Length(const Text& s) {
    return static_cast<long long>(s.size());
}

// The first position of needle in s at or after from, or 0.
long long Pos(std::string_view needle, const Text& s, long long from = 1) {
    if (from < 1) from = 1;
    if (from > Length(s)) return 0;
    const std::size_t at = s.find(needle, static_cast<std::size_t>(from - 1));
    return at == Text::npos ? 0 : static_cast<long long>(at) + 1;
}

// count characters from position index; an index below 1 counts as 1.
Text Copy(const Text& s, long long index, long long count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > Length(s)) return {};
    // The count is cut to what is left: 9 characters from position 2 of "abc" become 2, giving
    // "bc".
    return s.substr(static_cast<std::size_t>(index - 1),
                    static_cast<std::size_t>(std::min(count, Length(s) - index + 1)));
}

// Removes the first count characters.
void DeleteFront(Text& s, long long count) {
    if (count <= 0) return;
    if (count >= Length(s))
        s.clear();
    else
        s.erase(0, static_cast<std::size_t>(count));
}

// Both ends are included, so 2 to 4 is three characters; an end before the start gives an empty
// text.
Text CopyRange(const Text& s, long long from, long long to) {
    return Copy(s, from, to - from + 1);
}

} // namespace

// A tag runs from a "<" to the first ">" after it; a ">" with no "<" before it is text.
std::string LiteralStripTags(std::string s) {
    // Searches from the front again after each removal. In "a<b>c" the tag spans 2 to 4, so three
    // characters go and "ac" is left.
    for (;;) {
        const long long a = Pos("<", s);
        if (a == 0) break;
        const long long b = Pos(">", s, a + 1);
        if (b == 0) break;
        s.erase(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
    }
    return s;
}

// In "<td>5</td>x" the tags start at 1 and 6: position 5 is copied and ten characters are removed,
// leaving "x". Without "</td>" the range ends at -1, so the cell is empty.
std::string LiteralNextCell(std::string& row) {
    const long long p = Pos("<td>", row);
    const long long q = Pos("</td>", row);
    Text cell = LiteralStripTags(CopyRange(row, p + 4, q - 1));
    DeleteFront(row, q + 4);
    return cell;
}

std::string LiteralLongestLine(const std::string& response) {
    Text longest;
    long long i = 1;
    const long long n = Length(response);
    for (;;) {
        Text line;
        while (i <= n && response[i - 1] != '\r' && response[i - 1] != '\n' && response[i - 1] != '\0')
            line.push_back(response[static_cast<std::size_t>(i++ - 1)]);
        // Strictly longer, so the first of several equally long lines wins.
        if (Length(line) > Length(longest)) longest = line;
        if (i > n || response[i - 1] == '\0') break;
        // Takes "\r\n" as one line end, while a lone "\r" or "\n" also counts, so each round moves
        // forward.
        if (response[i - 1] == '\r') ++i;
        if (i <= n && response[i - 1] == '\n') ++i;
    }
    return longest;
}

players::PlayerTable LiteralParsePage(std::string_view response) {
    players::PlayerTable stats;
    Text work = LiteralLongestLine(Text(response));
    bool last = false;
    while (!last) {
        Text row;
        // Searching from 2 keeps a "<tr " at the very start from cutting off an empty row. In
        // "a<tr b" the match is at 2: the row is "a<" and the rest "tr b".
        const long long p = Pos("<tr ", work, 2);
        if (p > 0) {
            row = Copy(work, 1, p);
            DeleteFront(work, p);
        } else {
            row = work;
            last = true;
        }
        // Each call eats the front of the row, so the five calls must stay separate statements in
        // column order.
        Text name = LiteralNextCell(row);
        const Text karma = LiteralNextCell(row);
        const Text kills = LiteralNextCell(row);
        const Text fame = LiteralNextCell(row);
        Text guild = LiteralNextCell(row);
        if (guild == "&nbsp") guild.clear();
        const auto karmaValue = text::ParseInt32(karma);
        const auto killsValue = text::ParseInt32(kills);
        const auto fameValue = text::ParseInt32(fame);
        // A row missing any of the three numbers adds no player, which drops a header row.
        if (karmaValue && killsValue && fameValue)
            players::AddPlayer(stats, std::move(name), *karmaValue, *killsValue, *fameValue, std::move(guild));
    }
    return stats;
}

} // namespace varkon::reference
