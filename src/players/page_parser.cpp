#include "players/page_parser.h"

#include "text/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace varkon::players {
namespace {

constexpr char kRowMark[] = "<tr ";
constexpr char kCellOpen[] = "<td>";
constexpr char kCellClose[] = "</td>";
constexpr std::string_view kNoGuild = "&nbsp";

// The word-at-a-time scans ask for the memory this far ahead: on a page larger than the caches they would
// otherwise wait for every cache line in turn.
constexpr std::size_t kPrefetchDistance = 512;

// Index of the first CR, LF or NUL at or after pos, or size() when there is none.
std::size_t LineEnd(std::string_view s, std::size_t pos) noexcept {
    const char* const begin = s.data();
    const char* p = begin + pos;
    const char* const end = begin + s.size();
    // Eight bytes at a time: a word holds a line break when one of its bytes is CR, LF or NUL.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        __builtin_prefetch(p + kPrefetchDistance);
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

// Index of the first occurrence of mark (which starts with "<") in s at or after pos, or npos. Marks sit a
// few bytes apart in a page, so instead of a library search call per "<" this finds the "<" bytes of eight
// bytes at a time and checks each of them in place.
template <std::size_t N>
std::size_t FindMark(std::string_view s, std::size_t pos, const char (&mark)[N]) noexcept {
    constexpr std::size_t kLength = N - 1;
    const std::size_t size = s.size();
    if (pos > size || size - pos < kLength) return std::string_view::npos;
    const char* const data = s.data();
    const std::size_t lastStart = size - kLength;
    std::size_t i = pos;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        for (; i + 8 <= size; i += 8) {
            __builtin_prefetch(data + i + kPrefetchDistance);
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            const std::uint64_t x = word ^ (kOnes * '<');
            // Every "<" byte is flagged; a borrow may also flag the byte after one, which the check rejects.
            for (std::uint64_t flags = (x - kOnes) & ~x & kHighs; flags != 0; flags &= flags - 1) {
                const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(flags) >> 3);
                if (at > lastStart) return std::string_view::npos;
                if (std::memcmp(data + at, mark, kLength) == 0) return at;
            }
        }
    }
    for (; i <= lastStart; ++i)
        if (data[i] == '<' && std::memcmp(data + i, mark, kLength) == 0) return i;
    return std::string_view::npos;
}

// The text between the next "<td>" and the first "</td>" of row, tags not yet stripped; drops the row
// up to and including that "</td>" (4 bytes when there is none).
std::string_view TakeCell(std::string_view& row) noexcept {
    const std::size_t openIndex = FindMark(row, 0, kCellOpen);
    const std::size_t closeIndex = FindMark(row, 0, kCellClose);
    const long long p = openIndex == std::string_view::npos ? 0 : static_cast<long long>(openIndex) + 1;
    const long long q = closeIndex == std::string_view::npos ? 0 : static_cast<long long>(closeIndex) + 1;
    const std::string_view cell = CopyRange(row, p + 4, q - 1);
    const auto drop = static_cast<std::size_t>(q + 4);
    row.remove_prefix(std::min(drop, row.size()));
    return cell;
}

// The integer rule on a cell's text with its tags stripped; most number cells hold no tag and are read in place.
std::optional<std::int32_t> NumberOfCell(std::string_view cell) {
    if (cell.find('<') == std::string_view::npos) return text::ParseInt32(cell);
    return text::ParseInt32(StripTags(cell));
}

// Appends text without its tags to out, by the rule of StripTags.
void AppendStripped(std::string& out, std::string_view text) {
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
    AppendStripped(out, text);
    return out;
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
    std::string_view rest = LongestLine(response);
    Stats stats;
    // A player row of a real page is longer than 64 bytes and at most half of it is names, guilds and numbers,
    // so this seldom grows; what it leaves unused is address space that is never touched.
    stats.reserve(rest.size() / 64, rest.size() / 8, rest.size() / 2);
    std::string name;
    std::string guild;
    bool last = false;
    while (!last) {
        // A row ends with the "<" of the next "<tr "; the search starts at the second byte.
        const std::size_t mark = FindMark(rest, 1, kRowMark);
        std::string_view row;
        if (mark == std::string_view::npos) {
            row = rest;
            last = true;
        } else {
            row = rest.substr(0, mark + 1);
            rest.remove_prefix(mark + 1);
        }
        const std::string_view nameCell = TakeCell(row);
        const std::string_view karma = TakeCell(row);
        const std::string_view kills = TakeCell(row);
        const std::string_view fame = TakeCell(row);
        const std::string_view guildCell = TakeCell(row);
        const auto karmaValue = NumberOfCell(karma);
        if (!karmaValue) continue;
        const auto killsValue = NumberOfCell(kills);
        if (!killsValue) continue;
        const auto fameValue = NumberOfCell(fame);
        if (!fameValue) continue;
        name.clear();
        AppendStripped(name, nameCell);
        guild.clear();
        AppendStripped(guild, guildCell);
        if (guild == kNoGuild) guild.clear();
        AddStat(stats, name, *karmaValue, *killsValue, *fameValue, guild);
    }
    return stats;
}

} // namespace varkon::players
