#include "players/page_parser.h"

#include "text/number_text.h"

#include <algorithm>
#include <cstring>

namespace varkon::players {
namespace {

constexpr std::string_view kRowMark = "<tr ";
constexpr std::string_view kCellOpen = "<td>";
constexpr std::string_view kCellClose = "</td>";
constexpr std::string_view kNoGuild = "&nbsp";

// Index of the first CR, LF or NUL at or after pos, or size() when there is none.
std::size_t LineEnd(std::string_view s, std::size_t pos) noexcept {
    const char* const begin = s.data();
    const char* p = begin + pos;
    const char* const end = begin + s.size();
    // Eight bytes at a time: a word holds a line break when one of its bytes is CR, LF or NUL.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t cr = word ^ (kOnes * '\r');
        const std::uint64_t lf = word ^ (kOnes * '\n');
        const std::uint64_t zeroCr = (cr - kOnes) & ~cr;
        const std::uint64_t zeroLf = (lf - kOnes) & ~lf;
        const std::uint64_t zeroNul = (word - kOnes) & ~word;
        if ((zeroCr | zeroLf | zeroNul) & kHighs) break;
        p += 8;
    }
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
    return static_cast<std::size_t>(p - begin);
}

} // namespace

std::string_view CopyRange(std::string_view text, long long from, long long to) noexcept {
    const long long count = to - from + 1;
    if (from < 1) from = 1;
    if (count <= 0) return {};
    const auto size = static_cast<long long>(text.size());
    if (from > size) return {};
    return text.substr(static_cast<std::size_t>(from - 1),
                       static_cast<std::size_t>(std::min(count, size - from + 1)));
}

std::string StripTags(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(pos, open - pos));
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

std::string NextCell(std::string_view& row) {
    const std::size_t openIndex = row.find(kCellOpen);
    const std::size_t closeIndex = row.find(kCellClose);
    const long long p = openIndex == std::string_view::npos ? 0 : static_cast<long long>(openIndex) + 1;
    const long long q = closeIndex == std::string_view::npos ? 0 : static_cast<long long>(closeIndex) + 1;
    std::string cell = StripTags(CopyRange(row, p + 4, q - 1));
    const auto drop = static_cast<std::size_t>(q + 4);
    row.remove_prefix(std::min(drop, row.size()));
    return cell;
}

std::string_view LongestLine(std::string_view response) noexcept {
    std::string_view longest;
    std::size_t pos = 0;
    const std::size_t n = response.size();
    while (pos < n) {
        const std::size_t end = LineEnd(response, pos);
        if (end - pos > longest.size()) longest = response.substr(pos, end - pos);
        if (end >= n || response[end] == '\0') break;
        pos = end;
        if (response[pos] == '\r') ++pos;
        if (pos < n && response[pos] == '\n') ++pos;
    }
    return longest;
}

Stats ParsePage(std::string_view response) {
    Stats stats;
    std::string_view rest = LongestLine(response);
    bool last = false;
    while (!last) {
        // A row ends with the "<" of the next "<tr "; the search starts at the second byte.
        const std::size_t mark = rest.find(kRowMark, 1);
        std::string_view row;
        if (mark == std::string_view::npos) {
            row = rest;
            last = true;
        } else {
            row = rest.substr(0, mark + 1);
            rest.remove_prefix(mark + 1);
        }
        std::string name = NextCell(row);
        const std::string karma = NextCell(row);
        const std::string kills = NextCell(row);
        const std::string fame = NextCell(row);
        std::string guild = NextCell(row);
        if (guild == kNoGuild) guild.clear();
        const auto karmaValue = text::ParseInt32(karma);
        if (!karmaValue) continue;
        const auto killsValue = text::ParseInt32(kills);
        if (!killsValue) continue;
        const auto fameValue = text::ParseInt32(fame);
        if (!fameValue) continue;
        AddStat(stats, std::move(name), *karmaValue, *killsValue, *fameValue, std::move(guild));
    }
    return stats;
}

} // namespace varkon::players
