// SPDX-License-Identifier: MIT
#include "core/players/page_parser.h"

#include "core/players/row_reader.h"

namespace varkon::players {

std::string StripTags(std::string_view text) {
    std::string out;
    AppendStripped(out, text);
    return out;
}

std::string_view LongestLine(std::string_view response) noexcept {
    std::string_view longest;
    std::size_t pos = 0;
    const std::size_t n = response.size();
    while (pos < n) {
        const std::size_t end = FindLineEnd(response, pos);
        if (end - pos > longest.size()) longest = response.substr(pos, end - pos);
        if (end >= n || response[end] == '\0') break;
        pos = end;
        if (response[pos] == '\r') ++pos;
        if (pos < n && response[pos] == '\n') ++pos;
    }
    return longest;
}

PlayerTable ParsePage(std::string_view response, TableBlockCache* blocks, bool* holdsTable) {
    const std::string_view line = LongestLine(response);
    PlayerTable stats(blocks);
    // A player row of a real page is longer than 64 bytes and at most half of it is names, guilds and numbers,
    // so this seldom grows; what it leaves unused is address space that is never touched.
    stats.reserve(line.size() / 64, line.size() / 8, line.size() / 2);
    RowReader rows;
    bool marked = false;
    rows.read(stats, line, true, marked);
    // A mark at the line's first byte is not a row's end, so the reader never reports it.
    if (holdsTable) *holdsTable = marked || line.starts_with("<tr ") || !stats.empty();
    return stats;
}

} // namespace varkon::players
