// SPDX-License-Identifier: MIT
#include "list/list_rules.h"

#include "platform/platform.h"
#include "text/codepage1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace varkon::list {
namespace {

// Sorts items stably by the bytes firstByte to lastByte (0 the lowest) of their keys, lowest byte first, one
// counting pass a byte; a byte that is the same in every key moves nothing. scratch is working space.
template <typename Item, typename KeyOf>
void RadixSort(std::vector<Item>& items, std::vector<Item>& scratch, int firstByte, int lastByte, KeyOf keyOf) {
    constexpr std::size_t kBuckets = 256;
    const std::size_t passes = static_cast<std::size_t>(lastByte - firstByte + 1);
    std::vector<std::array<std::uint32_t, kBuckets>> counts(passes);
    for (auto& count : counts) count.fill(0);
    for (const Item& item : items) {
        const std::uint64_t key = keyOf(item);
        for (std::size_t pass = 0; pass < passes; ++pass) ++counts[pass][(key >> (8 * (firstByte + pass))) & 0xFF];
    }
    scratch.resize(items.size());
    for (std::size_t pass = 0; pass < passes; ++pass) {
        std::array<std::uint32_t, kBuckets>& count = counts[pass];
        const int shift = 8 * (firstByte + static_cast<int>(pass));
        if (count[(keyOf(items.front()) >> shift) & 0xFF] == items.size()) continue;
        std::uint32_t start = 0;
        for (std::uint32_t& bucket : count) {
            const std::uint32_t size = bucket;
            bucket = start;
            start += size;
        }
        for (const Item& item : items) scratch[count[(keyOf(item) >> shift) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

// A row's text key: its first eight lower-cased bytes as a big-endian number, the row's position and the text's
// length.
struct TextKey {
    std::uint64_t prefix;
    std::uint32_t position;
    std::uint32_t length;
};

// The key never contradicts the text order (unsigned bytes, a prefix before its extensions, empty texts
// last): a text ordered before another by its first eight bytes has the smaller
// key, and an empty text, last of all, the greatest. Only texts with the same first eight bytes (and the
// same number of NUL bytes after a shorter one's end) have the same key.
std::uint64_t PrefixOf(std::string_view lower) noexcept {
    if (lower.empty()) return ~std::uint64_t{0};
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < lower.size() ? static_cast<unsigned char>(lower[i]) : 0u);
    return prefix;
}

// The texts of a text column for the given rows: the table's own lower-cased names where it can, else the texts to
// lower-case (guilds, and names given by nameOf).
class ColumnTexts {
public:
    ColumnTexts(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                const NameText& nameOf)
        : m_stats(stats), m_rows(rows), m_column(column), m_nameOf(column == NameColumn ? nameOf : NameText()),
          m_lowered(column == NameColumn && !m_nameOf) {}

    // The text of the row at position, lower-cased when lowered() holds.
    std::string_view text(std::size_t position) const {
        const std::uint32_t player = m_rows[position];
        if (m_lowered) return m_stats.lowerNames().substr(m_stats.lowerNameStart(player), NameLength(player));
        if (m_nameOf) return m_nameOf(player);
        return ColumnText(m_stats[player], m_column);
    }
    bool lowered() const noexcept { return m_lowered; }

private:
    std::size_t NameLength(std::uint32_t player) const noexcept {
        return m_stats.lowerNameStart(player + 1) - m_stats.lowerNameStart(player);
    }

    const players::PlayerTable& m_stats;
    std::span<const std::uint32_t> m_rows;
    int m_column;
    NameText m_nameOf;
    bool m_lowered;
};

// The eight bytes of a text from offset on, lower-cased when lower, as a big-endian number; bytes past the end are
// zero.
std::uint64_t BytesAt(std::string_view text, std::size_t offset, bool lower) noexcept {
    std::uint64_t bytes = 0;
    for (std::size_t i = offset; i < offset + 8; ++i) {
        unsigned byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        if (lower) byte = text::LowerByte1251(static_cast<unsigned char>(byte));
        bytes = (bytes << 8) | byte;
    }
    return bytes;
}

// Puts a run of rows whose texts agree in their first offset lower-cased bytes (zero past a text's end) in the text
// order, stably. A text that ends within those bytes is a prefix of every longer one, those bytes past its end being
// zero in them: such texts go first, shorter first. The others go by their next eight bytes, and those that agree in
// them too by the bytes after.
void OrderRun(std::span<TextKey> run, const ColumnTexts& texts, std::size_t offset) {
    const auto ended =
        std::stable_partition(run.begin(), run.end(), [offset](const TextKey& key) { return key.length <= offset; });
    std::stable_sort(run.begin(), ended, [](const TextKey& a, const TextKey& b) { return a.length < b.length; });
    if (run.end() - ended < 2) return;
    const bool lower = !texts.lowered();
    for (auto key = ended; key != run.end(); ++key) key->prefix = BytesAt(texts.text(key->position), offset, lower);
    // A few rows sort faster by comparison than by a pass over every byte value.
    constexpr std::ptrdiff_t kFewRows = 256;
    if (run.end() - ended < kFewRows) {
        std::stable_sort(ended, run.end(), [](const TextKey& a, const TextKey& b) { return a.prefix < b.prefix; });
    } else {
        std::vector<TextKey> rest(ended, run.end());
        std::vector<TextKey> scratch;
        RadixSort(rest, scratch, 0, 7, [](const TextKey& key) { return key.prefix; });
        std::copy(rest.begin(), rest.end(), ended);
    }
    const std::span<TextKey> sorted(ended, run.end());
    for (std::size_t start = 0; start < sorted.size();) {
        std::size_t end = start + 1;
        while (end < sorted.size() && sorted[end].prefix == sorted[start].prefix) ++end;
        if (end - start > 1) OrderRun(sorted.subspan(start, end - start), texts, offset + 8);
        start = end;
    }
}

// A run of rows with the same key: texts that are all the same bytes are in order already. The greatest key is
// that of empty texts, which go after the others, and of texts that begin with eight $FF bytes.
void OrderEqualKeys(std::span<TextKey> run, const ColumnTexts& texts) {
    const std::string_view first = texts.text(run.front().position);
    bool same = true;
    for (std::size_t i = 1; i < run.size() && same; ++i)
        same = run[i].length == first.size() && texts.text(run[i].position) == first;
    if (same) return;
    const auto empties =
        std::stable_partition(run.begin(), run.end(), [](const TextKey& key) { return key.length != 0; });
    if (empties - run.begin() > 1) OrderRun(std::span<TextKey>(run.begin(), empties), texts, 8);
}

std::vector<std::uint32_t> SortByText(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                      int column, const NameText& nameOf) {
    const ColumnTexts texts(stats, rows, column, nameOf);
    std::vector<TextKey> keys(rows.size());
    char lower[8];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string_view cell = texts.text(i);
        const auto length = static_cast<std::uint32_t>(cell.size());
        if (!texts.lowered()) {
            cell = cell.substr(0, 8);
            text::LowerCase1251To(cell, lower);
            cell = std::string_view(lower, cell.size());
        }
        keys[i] = TextKey{PrefixOf(cell), static_cast<std::uint32_t>(i), length};
    }
    std::vector<TextKey> scratch;
    if (!keys.empty()) RadixSort(keys, scratch, 0, 7, [](const TextKey& key) { return key.prefix; });
    for (std::size_t start = 0; start < keys.size();) {
        std::size_t end = start + 1;
        while (end < keys.size() && keys[end].prefix == keys[start].prefix) ++end;
        if (end - start > 1) OrderEqualKeys(std::span<TextKey>(keys).subspan(start, end - start), texts);
        start = end;
    }
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = keys[i].position;
    return order;
}

// Greatest first, by the numbers the records hold: the key is the number's complement with the sign bit turned, so
// that the greatest number has the smallest key, above the row's position.
std::vector<std::uint32_t> SortByNumber(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                        int column) {
    const auto numberOf = kColumns[static_cast<std::size_t>(column)].number;
    std::vector<std::uint64_t> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto bits = static_cast<std::uint32_t>(numberOf(stats[rows[i]])) ^ 0x80000000u;
        keys[i] = (static_cast<std::uint64_t>(~bits) << 32) | i;
    }
    std::vector<std::uint64_t> scratch;
    if (!keys.empty()) RadixSort(keys, scratch, 4, 7, [](std::uint64_t key) { return key; });
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = static_cast<std::uint32_t>(keys[i]);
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
               std::vector<std::uint32_t>& shown, SortedOrders* orders) {
    const std::vector<std::uint32_t>& kept = match.rows;
    if (!IsSortColumn(sortColumn) || kept.size() < 2) {
        shown.assign(kept.begin(), kept.end());
        return;
    }
    // A match of a few rows sorts faster on its own than the whole table does.
    const bool fromOrder = orders != nullptr && (orders->holds(stats, sortColumn) || kept.size() * 8 >= stats.size());
    if (!fromOrder) {
        const std::vector<std::uint32_t> order = SortedOrder(stats, kept, sortColumn);
        shown.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) shown[i] = kept[order[i]];
        return;
    }
    const std::span<const std::uint32_t> order = orders->of(stats, sortColumn);
    if (kept.size() == stats.size()) {
        shown.assign(order.begin(), order.end());
        return;
    }
    // The kept order, with only the players of the match: one bit a player says which.
    std::vector<std::uint64_t> inMatch((stats.size() + 63) / 64, 0);
    for (const std::uint32_t player : kept) inMatch[player / 64] |= std::uint64_t{1} << (player % 64);
    shown.resize(kept.size());
    std::size_t count = 0;
    for (const std::uint32_t player : order) {
        // Written either way, counted only for a player of the match: no branch on the outcome.
        shown[count] = player;
        count += (inMatch[player / 64] >> (player % 64)) & 1;
        if (count == kept.size()) break;
    }
}

} // namespace varkon::list
