// SPDX-License-Identifier: MIT
#include "players/page_parser.h"

#include "text/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace varkon::players {
namespace {

constexpr char kRowMark[] = "<tr ";
constexpr char kCellOpen[] = "<td>";
constexpr char kCellClose[] = "</td>";
constexpr std::string_view kNoGuild = "&nbsp";

// The word-at-a-time scans ask for the memory this far ahead: on a page larger than the caches they would
// otherwise wait for every cache line in turn. They ask only inside the buffer: a pointer past its end is
// not one the program may form.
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
        if (static_cast<std::size_t>(end - p) > kPrefetchDistance) __builtin_prefetch(p + kPrefetchDistance);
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

// Calls atLess(index) for every "<" of s at or after pos, in order, until it returns true; returns that index,
// or npos. Marks sit a few bytes apart in a page, so instead of a library search call per "<" this finds the
// "<" bytes eight at a time and checks each of them in place.
template <typename AtLess>
std::size_t ScanLess(std::string_view s, std::size_t pos, AtLess&& atLess) {
    const std::size_t size = s.size();
    const char* const data = s.data();
    std::size_t i = pos;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        for (; i + 8 <= size; i += 8) {
            if (size - i > kPrefetchDistance) __builtin_prefetch(data + i + kPrefetchDistance);
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            const std::uint64_t x = word ^ (kOnes * '<');
            for (std::uint64_t flags = (x - kOnes) & ~x & kHighs; flags != 0; flags &= flags - 1) {
                const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(flags) >> 3);
                if (data[at] == '<' && atLess(at)) return at;
            }
        }
    }
    for (; i < size; ++i)
        if (data[i] == '<' && atLess(i)) return i;
    return std::string_view::npos;
}

// Index of the first occurrence of mark (which starts with "<") in s at or after pos, or npos.
template <std::size_t N>
std::size_t FindMark(std::string_view s, std::size_t pos, const char (&mark)[N]) noexcept {
    constexpr std::size_t kLength = N - 1;
    const std::size_t size = s.size();
    if (pos > size || size - pos < kLength) return std::string_view::npos;
    const char* const data = s.data();
    const std::size_t lastStart = size - kLength;
    // A "<" past the last start ends the search: no mark fits after it.
    const std::size_t at =
        ScanLess(s, pos, [&](std::size_t i) { return i > lastStart || std::memcmp(data + i, mark, kLength) == 0; });
    return at > lastStart ? std::string_view::npos : at;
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

// text without its tags: text itself when it holds no "<", else the stripped text in scratch.
std::string_view Stripped(std::string_view text, std::string& scratch) {
    if (std::find(text.begin(), text.end(), '<') == text.end()) return text;
    scratch.clear();
    AppendStripped(scratch, text);
    return scratch;
}

// The "<td>" and "</td>" marks of one row, as offsets in the row, in row order.
struct CellMarks {
    std::vector<std::size_t> opens;
    std::vector<std::size_t> closes;
};

// One pass over the row that starts at start in line: fills marks with the row's cell marks and returns the
// index of the "<" of the next "<tr " found from start + 1, which ends the row, or npos for the last row.
std::size_t ScanRow(std::string_view line, std::size_t start, CellMarks& marks) {
    marks.opens.clear();
    marks.closes.clear();
    const char* const data = line.data();
    const std::size_t size = line.size();
    return ScanLess(line, start, [&](std::size_t at) {
        const std::size_t left = size - at;
        if (left >= 4 && data[at + 1] == 't') {
            if (data[at + 2] == 'r' && data[at + 3] == ' ') return at > start;
            if (data[at + 2] == 'd' && data[at + 3] == '>') marks.opens.push_back(at - start);
        } else if (left >= 5 && data[at + 1] == '/' && data[at + 2] == 't' && data[at + 3] == 'd' &&
                   data[at + 4] == '>') {
            marks.closes.push_back(at - start);
        }
        return false;
    });
}

// The first five cells of a row, taken one after another as TakeCell takes them, from the row's marks.
void TakeCells(std::string_view row, const CellMarks& marks, std::string_view (&cells)[5]) noexcept {
    std::size_t offset = 0;
    std::size_t open = 0;
    std::size_t close = 0;
    for (std::string_view& cell : cells) {
        while (open < marks.opens.size() && marks.opens[open] < offset) ++open;
        while (close < marks.closes.size() && marks.closes[close] < offset) ++close;
        const std::string_view rest = row.substr(offset);
        const long long p = open < marks.opens.size() ? static_cast<long long>(marks.opens[open] - offset) + 1 : 0;
        const long long q = close < marks.closes.size() ? static_cast<long long>(marks.closes[close] - offset) + 1 : 0;
        cell = CopyRange(rest, p + 4, q - 1);
        offset += std::min(static_cast<std::size_t>(q + 4), rest.size());
    }
}

// The integer rule on a cell's text with its tags stripped; most number cells hold no tag and are read in place.
std::optional<std::int32_t> NumberOfCell(std::string_view cell) {
    if (std::find(cell.begin(), cell.end(), '<') == cell.end()) return text::ParseInt32(cell);
    return text::ParseInt32(StripTags(cell));
}

} // namespace

std::string_view CopyRange(std::string_view text, long long from, long long to) noexcept {
    if (to < from) return {};
    // to - from + 1 overflows for extreme arguments; to - from fits an unsigned 64-bit value.
    const unsigned long long span = static_cast<unsigned long long>(to) - static_cast<unsigned long long>(from);
    const long long start = std::max(from, 1LL);
    const auto size = static_cast<long long>(text.size());
    if (start > size) return {};
    const auto available = static_cast<unsigned long long>(size - start + 1);
    const unsigned long long count = span >= available ? available : span + 1;
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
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
    const std::string_view line = LongestLine(response);
    Stats stats;
    // A player row of a real page is longer than 64 bytes and at most half of it is names, guilds and numbers,
    // so this seldom grows; what it leaves unused is address space that is never touched.
    stats.reserve(line.size() / 64, line.size() / 8, line.size() / 2);
    CellMarks marks;
    std::string name;
    std::string guild;
    std::size_t start = 0;
    bool last = false;
    while (!last) {
        // A row ends with the "<" of the next "<tr "; the search starts at the row's second byte.
        const std::size_t mark = ScanRow(line, start, marks);
        std::string_view row;
        if (mark == std::string_view::npos) {
            row = line.substr(start);
            last = true;
        } else {
            row = line.substr(start, mark + 1 - start);
            start = mark + 1;
        }
        std::string_view cells[5];
        TakeCells(row, marks, cells);
        const auto karma = NumberOfCell(cells[1]);
        if (!karma) continue;
        const auto kills = NumberOfCell(cells[2]);
        if (!kills) continue;
        const auto fame = NumberOfCell(cells[3]);
        if (!fame) continue;
        const std::string_view nameText = Stripped(cells[0], name);
        std::string_view guildText = Stripped(cells[4], guild);
        if (guildText == kNoGuild) guildText = {};
        AddStat(stats, nameText, *karma, *kills, *fame, guildText);
    }
    return stats;
}

} // namespace varkon::players
