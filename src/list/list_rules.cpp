// SPDX-License-Identifier: MIT
#include "list/list_rules.h"

#include "platform/platform.h"
#include "text/codepage1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace varkon::list {
namespace {

// A text key: the first eight bytes as a big-endian number decide most comparisons without touching the key
// arena. The key never contradicts CompareText, which decides between equal keys: a text ordered before another by
// its first eight bytes has the smaller key, and an empty text, last of all, has the greatest.
struct TextKey {
    std::uint64_t prefix;
    std::size_t offset;
    std::size_t length;
    std::uint32_t position;
};

std::uint64_t PrefixOf(std::string_view s) noexcept {
    if (s.empty()) return ~std::uint64_t{0};
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return prefix;
}

std::vector<std::uint32_t> SortByText(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                      int column, const NameText& nameOf) {
    const bool named = column == NameColumn && nameOf;
    std::string arena;
    std::vector<TextKey> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view cell = named ? nameOf(rows[i]) : ColumnText(stats[rows[i]], column);
        const std::size_t offset = arena.size();
        arena.append(cell);
        text::LowerCase1251To(cell, arena.data() + offset);
        keys[i] = TextKey{PrefixOf(std::string_view(arena).substr(offset)), offset, cell.size(),
                          static_cast<std::uint32_t>(i)};
    }
    const std::string_view all(arena);
    std::stable_sort(keys.begin(), keys.end(), [all](const TextKey& a, const TextKey& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return CompareText(all.substr(a.offset, a.length), all.substr(b.offset, b.length)) < 0;
    });
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = keys[i].position;
    return order;
}

struct NumberKey {
    std::int32_t value;
    std::uint32_t position;
};

// Greatest first, by the numbers the records hold.
std::vector<std::uint32_t> SortByNumber(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                        int column) {
    const auto numberOf = kColumns[static_cast<std::size_t>(column)].number;
    std::vector<NumberKey> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys[i] = NumberKey{numberOf(stats[rows[i]]), static_cast<std::uint32_t>(i)};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const NumberKey& a, const NumberKey& b) { return a.value > b.value; });
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = keys[i].position;
    return order;
}

// The first occurrence of needle (not empty) in text, or npos. The platform's search is linear in both texts,
// where a naive search slows down on a long filter against a long name.
std::size_t FindBytes(std::string_view text, std::string_view needle) noexcept {
    const char* found = platform::FindBytes(text, needle);
    return found == nullptr ? std::string_view::npos : static_cast<std::size_t>(found - text.data());
}

// The players whose lower-cased name holds filterLower (longer than a short filter), in table order, written
// to kept; returns how many. One search runs over the names end to end; a hit that straddles two names counts
// for none, and the search goes on from the next name long enough to hold the filter. A shorter name is never
// searched, so the searches' set-up costs at most the length of the names.
std::size_t KeepLongMatches(const players::PlayerTable& stats, std::string_view filterLower, std::uint32_t* kept) {
    const std::string_view names = stats.lowerNames();
    const std::size_t length = filterLower.size();
    const std::size_t count = stats.size();
    const auto start = [&](std::size_t k) { return stats.lowerNameStart(k); };
    const auto end = [&](std::size_t k) { return stats.lowerNameStart(k + 1); };
    std::size_t keptCount = 0;
    std::size_t k = 0;
    while (k < count) {
        if (end(k) - start(k) < length) {
            ++k;
            continue;
        }
        const std::size_t from = start(k);
        const std::size_t hit = FindBytes(names.substr(from), filterLower);
        if (hit == std::string_view::npos) break;
        const std::size_t at = from + hit;
        // Names that end before the hit does hold no occurrence.
        while (end(k) < at + length) ++k;
        if (start(k) <= at) kept[keptCount++] = static_cast<std::uint32_t>(k++);
    }
    return keptCount;
}

// A filter up to this long is compared with each name at sixteen starts a turn, which costs at most this many
// comparisons per start and no call; a longer one goes to the C library's search.
constexpr std::size_t kShortFilter = 16;

bool SameBytes(const char* a, const char* b, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A short filter, searched for in one name at a time. With SSE2, sixteen starts are tried at once, each by
// comparing the filter's bytes with the name's, with no branch on what the bytes are; the last starts before
// the end of the names, and every start on a machine without SSE2, are tried one at a time.
class ShortFilter {
public:
    // filterLower: 1 to kShortFilter bytes, which must outlive the searcher.
    explicit ShortFilter(std::string_view filterLower) noexcept : m_filter(filterLower) {
#if defined(__SSE2__)
        for (std::size_t j = 0; j < m_filter.size(); ++j) m_lanes[j] = _mm_set1_epi8(m_filter[j]);
#endif
    }

    // Whether names[start, end) holds the filter; reads names only, and may read past end into the next names.
    bool heldBy(std::string_view names, std::size_t start, std::size_t end) const noexcept {
        const std::size_t length = m_filter.size();
        if (end - start < length) return false;
        const char* const data = names.data();
        const std::size_t lastStart = end - length;
        std::size_t at = start;
        bool holds = false;
#if defined(__SSE2__)
        // Bytes up to at + 15 + length are read.
        for (; at <= lastStart && !holds && names.size() - at >= 15 + length; at += 16) {
            unsigned starts = 0xffff;
            for (std::size_t j = 0; j < length; ++j) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + j));
                starts &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, m_lanes[j])));
            }
            const std::size_t startsLeft = lastStart - at;
            if (startsLeft < 15) starts &= (2u << startsLeft) - 1;
            holds = starts != 0;
        }
#endif
        for (; at <= lastStart && !holds; ++at) holds = SameBytes(data + at, m_filter.data(), length);
        return holds;
    }

private:
    std::string_view m_filter;
#if defined(__SSE2__)
    __m128i m_lanes[kShortFilter]{};
#endif
};

// The players whose lower-cased name holds a short filterLower, in table order, written to kept; returns how
// many. The names are searched one by one in table order, as they lie in memory.
std::size_t KeepShortMatches(const players::PlayerTable& stats, std::string_view filterLower, std::uint32_t* kept) {
    const std::string_view names = stats.lowerNames();
    const ShortFilter shortFilter(filterLower);
    const std::uint32_t* const ends = stats.lowerNameEnds();
    std::size_t keptCount = 0;
    std::size_t start = 0;
    for (std::size_t player = 0; player < stats.size(); ++player) {
        const std::size_t end = ends[player];
        // Written either way, counted only when the name holds the filter: no branch on the outcome.
        kept[keptCount] = static_cast<std::uint32_t>(player);
        keptCount += shortFilter.heldBy(names, start, end) ? 1 : 0;
        start = end;
    }
    return keptCount;
}

// The candidates (ascending player indexes) whose lower-cased name holds filterLower, in order, written to kept,
// which may be the candidates' own storage; returns how many. One name at a time, for narrowing: the names of the
// rows still shown are searched and no other; a longer filter is searched by the C library in each name at least
// as long.
std::size_t KeepMatchingNames(const players::PlayerTable& stats, std::span<const std::uint32_t> candidates,
                              std::string_view filterLower, std::uint32_t* kept) {
    const std::string_view names = stats.lowerNames();
    const std::size_t length = filterLower.size();
    const ShortFilter shortFilter(length <= kShortFilter ? filterLower : std::string_view());
    std::size_t keptCount = 0;
    // The names of a narrowed list lie scattered over the table; asking for them a few candidates ahead keeps the
    // search from waiting for memory on each one.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (k + 2 * kAhead < candidates.size()) __builtin_prefetch(stats.lowerNameEnds() + candidates[k + 2 * kAhead]);
        if (k + kAhead < candidates.size())
            __builtin_prefetch(names.data() + stats.lowerNameStart(candidates[k + kAhead]));
        const std::uint32_t candidate = candidates[k];
        const std::size_t start = stats.lowerNameStart(candidate);
        const std::size_t end = stats.lowerNameStart(candidate + 1);
        const bool holds = length <= kShortFilter
                               ? shortFilter.heldBy(names, start, end)
                               : end - start >= length &&
                                     FindBytes(names.substr(start, end - start), filterLower) != std::string_view::npos;
        // Written either way, counted only when the name holds the filter: no branch on the outcome.
        kept[keptCount] = candidate;
        keptCount += holds ? 1 : 0;
    }
    return keptCount;
}

} // namespace

NameFilter FilterOfUtf8(std::string_view utf8) {
    text::Cp1251Encoding encoding = text::EncodeCp1251Exactly(utf8);
    switch (encoding.result) {
    case text::Cp1251Encoding::Result::Exact:
        text::LowerCase1251To(encoding.bytes, encoding.bytes.data());
        return NameFilter{NameFilter::Kind::Bytes, std::move(encoding.bytes)};
    case text::Cp1251Encoding::Result::Unrepresentable: return NameFilter{NameFilter::Kind::Unrepresentable, {}};
    case text::Cp1251Encoding::Result::MalformedUtf8: break;
    }
    return NameFilter{NameFilter::Kind::MalformedUtf8, {}};
}

FilterMatch MatchFilter(const players::PlayerTable& stats, const NameFilter& filter,
                        std::optional<FilterMatch> previous) {
    FilterMatch match{filter, stats.identity(), stats.size(), {}};
    const std::string_view filterLower = match.filter.lower;
    // A name that holds the new filter holds the previous one too; only the rows of a match over this very table
    // can stand for it.
    const bool sameTable =
        previous && previous->tableIdentity == stats.identity() && previous->tableSize == stats.size();
    const bool narrow = sameTable && !previous->filter.matchesNoName() && previous->rows.size() < stats.size() &&
                        FindBytes(filterLower, previous->filter.lower) != std::string_view::npos;
    // The previous match's rows are reused in place: a million of them are worth not allocating again.
    if (previous) match.rows.swap(previous->rows);
    if (filter.matchesNoName()) {
        match.rows.clear();
    } else if (filterLower.empty()) {
        match.rows.resize(stats.size());
        std::iota(match.rows.begin(), match.rows.end(), 0u);
    } else if (narrow) {
        const std::span<const std::uint32_t> candidates(match.rows);
        match.rows.resize(KeepMatchingNames(stats, candidates, filterLower, match.rows.data()));
    } else {
        match.rows.resize(stats.size());
        const std::size_t kept = filterLower.size() <= kShortFilter
                                     ? KeepShortMatches(stats, filterLower, match.rows.data())
                                     : KeepLongMatches(stats, filterLower, match.rows.data());
        match.rows.resize(kept);
    }
    return match;
}

int CompareText(std::string_view a, std::string_view b) noexcept {
    if (a.empty() || b.empty()) {
        if (a.empty() == b.empty()) return 0;
        return a.empty() ? 1 : -1;
    }
    const int result = a.compare(b);
    return (result > 0) - (result < 0);
}

std::vector<std::uint32_t> SortedOrder(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                       int column, const NameText& nameOf) {
    if (IsNumberColumn(column)) return SortByNumber(stats, rows, column);
    if (IsColumn(column)) return SortByText(stats, rows, column, nameOf);
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

std::vector<std::uint32_t> ShownRows(const players::PlayerTable& stats, const NameFilter& filter, int sortColumn) {
    std::vector<std::uint32_t> shown;
    ShownRows(stats, MatchFilter(stats, filter), sortColumn, shown);
    return shown;
}

void ShownRows(const players::PlayerTable& stats, const FilterMatch& match, int sortColumn,
               std::vector<std::uint32_t>& shown) {
    const std::vector<std::uint32_t>& kept = match.rows;
    if (!IsSortColumn(sortColumn) || kept.size() < 2) {
        shown.assign(kept.begin(), kept.end());
        return;
    }
    const std::vector<std::uint32_t> order = SortedOrder(stats, kept, sortColumn);
    shown.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) shown[i] = kept[order[i]];
}

} // namespace varkon::list
