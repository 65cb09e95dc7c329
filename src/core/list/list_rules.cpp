// SPDX-License-Identifier: MIT
#include "core/list/list_rules.h"

#include "core/platform/platform.h"
#include "core/text/codepage1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

namespace varkon::list {
namespace {

// Sorts items stably by the bytes firstByte to lastByte (0 the lowest) of their keys, lowest byte first, one
// counting pass a byte; a byte that is the same in every key moves nothing. scratch is working space.
template <typename Items, typename KeyOf>
void RadixSort(Items& items, Items& scratch, int firstByte, int lastByte, KeyOf keyOf) {
    using Item = typename Items::value_type;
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

// The lower-case of every Windows-1251 byte, looked up instead of called for each byte a sort reads.
struct LowerBytes {
    LowerBytes() noexcept {
        for (unsigned byte = 0; byte < 256; ++byte) of[byte] = text::LowerByte1251(static_cast<unsigned char>(byte));
    }
    unsigned char of[256];
};

const LowerBytes& Lower() noexcept {
    static const LowerBytes lower;
    return lower;
}

// A row of a text sort: eight of its text's lower-cased bytes (ColumnTexts::window at the sort's current
// offset), where the text is, the row's position and the text's length.
struct TextKey {
    std::uint64_t window;
    const char* text;
    std::uint32_t position;
    std::uint32_t length;
};

// The keys of a sort of a million rows are better in huge pages than in pages the system faults in one by one.
using TextKeys = std::vector<TextKey, players::TableAllocator<TextKey>>;

// The texts of a text column: the table's own lower-cased names where it can, else the texts to lower-case (guilds,
// and names given by nameOf). Rows' texts are looked up in table order and their addresses kept in the rows' keys,
// so that a sort reads a text from there wherever its row has moved.
class ColumnTexts {
public:
    ColumnTexts(const players::PlayerTable& stats, int column, const NameText& nameOf)
        : m_stats(stats), m_column(column), m_nameOf(nameOf), m_lowered(column == NameColumn && !nameOf),
          m_readableEnd(m_lowered ? stats.lowerNames().data() + stats.lowerNames().size() : nullptr) {}

    // The text of player < stats.size() in this column, lower-cased when the table gave its lower-cased names.
    std::string_view textOf(std::uint32_t player) const {
        if (m_lowered) {
            const std::size_t start = m_stats.lowerNameStart(player);
            return m_stats.lowerNames().substr(start, m_stats.lowerNameEnds()[player] - start);
        }
        if (m_column == NameColumn) return m_nameOf(player);
        return m_column == GuildColumn ? m_stats.guild(player) : ColumnText(m_stats[player], m_column);
    }

    // The key at offset 0 of the row at position, whose text is text (not empty).
    TextKey keyOf(std::string_view text, std::size_t position) const noexcept {
        return TextKey{window(text, 0), text.data(), static_cast<std::uint32_t>(position),
                       static_cast<std::uint32_t>(text.size())};
    }

    // Writes a key at offset 0 for each row of rows[from, to) with a text to keys, and the positions of those
    // with an empty one to empties, both in position order; returns how many keys.
    std::size_t keysOf(std::span<const std::uint32_t> rows, std::size_t from, std::size_t to, TextKey* keys,
                       std::uint32_t* empties, std::size_t& emptyCount) const {
        std::size_t filled = 0;
        emptyCount = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view text = textOf(rows[i]);
            if (text.empty())
                empties[emptyCount++] = static_cast<std::uint32_t>(i);
            else
                keys[filled++] = keyOf(text, i);
        }
        return filled;
    }

    // Adds the texts of rows[from, to) that are not empty to count by their first lower-cased byte.
    void countFirstBytes(std::span<const std::uint32_t> rows, std::size_t from, std::size_t to,
                         std::array<std::uint32_t, 256>& count) const {
        const unsigned char* const lower = Lower().of;
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view text = textOf(rows[i]);
            if (text.empty()) continue;
            const auto first = static_cast<unsigned char>(text.front());
            ++count[m_lowered ? first : lower[first]];
        }
    }

    // Writes the key at offset 0 of each row of rows[from, to) with a text to keys[start[its first lower-cased
    // byte]++], and the positions of those with an empty one to empties, in position order.
    void placeKeys(std::span<const std::uint32_t> rows, std::size_t from, std::size_t to, TextKey* keys,
                   std::array<std::uint32_t, 256>& start, std::uint32_t* empties) const {
        std::size_t emptyCount = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view text = textOf(rows[i]);
            if (text.empty()) {
                empties[emptyCount++] = static_cast<std::uint32_t>(i);
                continue;
            }
            const TextKey key = keyOf(text, i);
            keys[start[key.window >> 56]++] = key;
        }
    }

    // The text of a key's row, lower-cased when the table gave its lower-cased names.
    static std::string_view text(const TextKey& key) noexcept { return {key.text, key.length}; }

    // The eight lower-cased bytes of text from offset on as a big-endian number, zero past its end: a text ordered
    // before another by these bytes has the smaller number.
    std::uint64_t window(std::string_view text, std::size_t offset) const noexcept {
        const std::size_t rest = text.size() > offset ? text.size() - offset : 0;
        const char* const from = text.data() + offset;
        std::uint64_t bytes = 0;
        if (!m_lowered) {
            const unsigned char* const lower = Lower().of;
            for (std::size_t i = 0; i < 8; ++i)
                bytes = (bytes << 8) | lower[i < rest ? static_cast<unsigned char>(from[i]) : 0u];
            return bytes;
        }
        // Eight bytes are read at once where they lie in the name, or in the names after it.
        if (rest >= 8 || (rest > 0 && m_readableEnd - from >= 8)) {
            std::memcpy(&bytes, from, 8);
            if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
            if (rest < 8) bytes &= ~std::uint64_t{0} << (8 * (8 - rest));
            return bytes;
        }
        for (std::size_t i = 0; i < 8; ++i)
            bytes = (bytes << 8) | (i < rest ? static_cast<unsigned char>(from[i]) : 0u);
        return bytes;
    }

    // a's lower-cased bytes from offset on against b's, unsigned, a prefix first: below zero when a comes first,
    // zero when they are the same, above zero when b does.
    int compare(std::string_view a, std::string_view b, std::size_t offset) const noexcept {
        const std::size_t common = std::min(a.size(), b.size());
        if (m_lowered) {
            if (common > offset)
                if (const int order = std::memcmp(a.data() + offset, b.data() + offset, common - offset); order != 0)
                    return order;
        } else {
            const unsigned char* const lower = Lower().of;
            for (std::size_t i = offset; i < common; ++i) {
                const int x = lower[static_cast<unsigned char>(a[i])];
                const int y = lower[static_cast<unsigned char>(b[i])];
                if (x != y) return x - y;
            }
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

private:
    const players::PlayerTable& m_stats;
    int m_column;
    const NameText& m_nameOf;
    bool m_lowered;
    const char* m_readableEnd; // the end of the lower-cased names when the texts are theirs, else nullptr
};

// A run this short is put in order by comparing texts; a longer one is split by its next byte.
constexpr std::size_t kComparedRun = 48;

// Writes the positions of a run of fewer than kComparedRun rows whose texts agree in their first offset
// lower-cased bytes to order in the text order, found by comparison: their windows at offset, then the texts'
// bytes after the window, a prefix first; identical texts by position. Texts are looked up only for equal
// windows, the texts of a run lying anywhere in the table.
void CompareRun(std::span<const TextKey> run, const ColumnTexts& texts, std::size_t offset, std::uint32_t* order) {
    const std::size_t after = offset + 8;
    const auto before = [&](const TextKey& a, const TextKey& b) {
        if (a.window != b.window) return a.window < b.window;
        // Equal windows: a text that ends within them is a prefix of the other, the window's bytes past its end
        // being zero in both.
        if (a.length <= after || b.length <= after) {
            if (a.length != b.length) return a.length < b.length;
        } else if (const int order = texts.compare(texts.text(a), texts.text(b), after); order != 0) {
            return order < 0;
        }
        return a.position < b.position;
    };
    std::array<TextKey, kComparedRun> items;
    std::copy(run.begin(), run.end(), items.begin());
    for (std::size_t i = 1; i < run.size(); ++i) {
        const TextKey item = items[i];
        std::size_t j = i;
        for (; j > 0 && before(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
    for (std::size_t i = 0; i < run.size(); ++i) order[i] = items[i].position;
}

// The first of the window's bytes from byte on that is zero, or 8.
int FirstZeroByte(std::uint64_t window, int byte) noexcept {
    while (byte < 8 && ((window >> (56 - 8 * byte)) & 0xFF) != 0) ++byte;
    return byte;
}

// Writes the positions of a run of rows (in position order among equal texts) whose texts agree in their first
// offset + byte lower-cased bytes to order in the text order, stably, splitting the run by the byte at offset +
// byte of each window into other, the highest byte first, and each part on the same way from there. A text that
// has ended at that byte is a prefix of all the others, which have zero bytes where its window has none: such
// texts go first, and being the same bytes, stay in position order. The windows are loaded again, eight bytes
// further on, when their bytes are used up. The largest part is split on in the same call and the others one
// call deeper, so that calls nest at most log2 of the run's size deep. other has the run's size; both are
// overwritten.
void SplitRun(std::span<TextKey> run, std::span<TextKey> other, const ColumnTexts& texts, std::size_t offset, int byte,
              std::uint32_t* order) {
    std::array<std::uint32_t, 256> count;
    std::array<std::uint32_t, 256> start;
    while (run.size() >= kComparedRun) {
        if (byte == 8) {
            offset += 8;
            byte = 0;
            for (TextKey& key : run) key.window = texts.window(texts.text(key), offset);
        }
        // Bytes the same in every window, up to the first zero (where texts may end), move nothing.
        const std::uint64_t first = run.front().window;
        bool same = true;
        for (std::size_t i = 1; i < run.size() && same; ++i) same = run[i].window == first;
        if (same) {
            const int zero = FirstZeroByte(first, byte);
            if (zero > byte) {
                byte = zero;
                continue;
            }
        }
        const int shift = 56 - 8 * byte;
        const std::size_t at = offset + static_cast<std::size_t>(byte);
        count.fill(0);
        std::uint32_t ended = 0;
        for (const TextKey& key : run) {
            ++count[(key.window >> shift) & 0xFF];
            ended += key.length <= at ? 1 : 0;
        }
        // The texts that end here first, then the rest by this byte; only the byte values in use are visited.
        count[0] -= ended;
        std::size_t low = 0;
        while (low < 255 && count[low] == 0) ++low;
        std::size_t high = 255;
        while (high > low && count[high] == 0) --high;
        std::uint32_t next = ended;
        std::uint32_t largestFrom = 0;
        std::uint32_t largestSize = 0;
        for (std::size_t b = low; b <= high; ++b) {
            start[b] = next;
            if (count[b] > largestSize) {
                largestFrom = next;
                largestSize = count[b];
            }
            next += count[b];
        }
        std::uint32_t endedAt = 0;
        for (const TextKey& key : run) {
            if (key.length <= at)
                order[endedAt++] = key.position;
            else
                other[start[(key.window >> shift) & 0xFF]++] = key;
        }
        // Each byte value's rows now lie from the previous value's end to start[value]. The largest part is split
        // on in this call, the others one call deeper.
        for (std::size_t b = low, from = ended; b <= high; from = start[b++]) {
            if (count[b] == 0 || from == largestFrom) continue;
            if (count[b] == 1)
                order[from] = other[from].position;
            else
                SplitRun(other.subspan(from, count[b]), run.subspan(from, count[b]), texts, offset, byte + 1,
                         order + from);
        }
        if (largestSize == 0) return;
        const std::span<TextKey> rest = other.subspan(largestFrom, largestSize);
        other = run.subspan(largestFrom, largestSize);
        run = rest;
        order += largestFrom;
        ++byte;
    }
    if (run.size() == 1)
        order[0] = run.front().position;
    else if (run.size() > 1)
        CompareRun(run, texts, offset, order);
}

// From this many rows on, a text sort is shared by two threads where the machine has two cores.
constexpr std::size_t kSharedSortRows = 100'000;

// The text order of rows by a text column, written to order, by two threads. Each counts the first bytes of half
// the rows' texts, then writes their keys straight to where the part of their first byte lies, the first half's
// keys ahead; the parts are then shared out, each split on as a whole by one thread in working memory of its own.
// Memory is the sort's cost at this size: no key is written twice, and the working memory is that of the largest
// parts, not of all the rows.
void SortByTextBeside(const ColumnTexts& texts, std::span<const std::uint32_t> rows, std::uint32_t* order) {
    const std::size_t count = rows.size();
    const std::size_t half = count / 2;
    std::array<std::uint32_t, 256> firstCount{};
    std::array<std::uint32_t, 256> secondCount{};
    platform::RunBeside([&] { texts.countFirstBytes(rows, half, count, secondCount); },
                        [&] { texts.countFirstBytes(rows, 0, half, firstCount); });
    std::array<std::uint32_t, 256> firstStart;
    std::array<std::uint32_t, 256> secondStart;
    std::array<std::uint32_t, 257> partStart;
    std::uint32_t sorted = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        partStart[b] = sorted;
        firstStart[b] = sorted;
        secondStart[b] = sorted + firstCount[b];
        sorted += firstCount[b] + secondCount[b];
    }
    partStart[256] = sorted;
    TextKeys keys(sorted);
    // Empty texts go last of all, in position order: the first half's, then the second half's.
    std::uint32_t firstKeys = 0;
    for (const std::uint32_t part : firstCount) firstKeys += part;
    std::uint32_t* const firstEmpties = order + sorted;
    std::uint32_t* const secondEmpties = firstEmpties + (half - firstKeys);
    platform::RunBeside([&] { texts.placeKeys(rows, half, count, keys.data(), secondStart, secondEmpties); },
                        [&] { texts.placeKeys(rows, 0, half, keys.data(), firstStart, firstEmpties); });
    // The parts from the first byte value on that holds the middle key go to the other thread.
    std::size_t middle = 0;
    while (middle < 256 && partStart[middle + 1] <= sorted / 2) ++middle;
    const auto largestPart = [&](std::size_t low, std::size_t high) {
        std::size_t largest = 0;
        for (std::size_t b = low; b < high; ++b)
            largest = std::max<std::size_t>(largest, partStart[b + 1] - partStart[b]);
        return largest;
    };
    TextKeys lowScratch(largestPart(0, middle));
    TextKeys highScratch(largestPart(middle, 256));
    const auto splitParts = [&](std::size_t low, std::size_t high, TextKeys& scratch) {
        for (std::size_t b = low; b < high; ++b) {
            const std::uint32_t from = partStart[b];
            const std::uint32_t size = partStart[b + 1] - from;
            if (size == 1)
                order[from] = keys[from].position;
            else if (size > 1)
                SplitRun(std::span<TextKey>(keys).subspan(from, size), std::span<TextKey>(scratch).first(size), texts,
                         0, 1, order + from);
        }
    };
    platform::RunBeside([&] { splitParts(middle, 256, highScratch); }, [&] { splitParts(0, middle, lowScratch); });
}

// The text order of rows by a text column, written to order.
void SortByText(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                const NameText& nameOf, SortThreads threads, std::uint32_t* order) {
    const ColumnTexts texts(stats, column, nameOf);
    // Edited names come from the caller, who reads them on this thread.
    if (threads == SortThreads::Two && rows.size() >= kSharedSortRows && !nameOf &&
        std::thread::hardware_concurrency() >= 2)
        return SortByTextBeside(texts, rows, order);
    TextKeys keys(rows.size());
    std::vector<std::uint32_t, players::TableAllocator<std::uint32_t>> empties(rows.size());
    std::size_t emptyCount = 0;
    const std::size_t sorted = texts.keysOf(rows, 0, rows.size(), keys.data(), empties.data(), emptyCount);
    TextKeys other(sorted);
    SplitRun(std::span<TextKey>(keys.data(), sorted), other, texts, 0, 0, order);
    // Empty texts go last of all, in position order.
    std::copy_n(empties.begin(), emptyCount, order + sorted);
}

// Greatest first, by the numbers the records hold, written to order: the key is the number's complement with the
// sign bit turned, so that the greatest number has the smallest key, above the row's position.
void SortByNumber(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                  std::uint32_t* order) {
    const auto numberOf = kColumns[static_cast<std::size_t>(column)].number;
    std::vector<std::uint64_t, players::TableAllocator<std::uint64_t>> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto bits = static_cast<std::uint32_t>(numberOf(stats[rows[i]])) ^ 0x80000000u;
        keys[i] = (static_cast<std::uint64_t>(~bits) << 32) | i;
    }
    decltype(keys) scratch;
    if (!keys.empty()) RadixSort(keys, scratch, 4, 7, [](std::uint64_t key) { return key; });
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = static_cast<std::uint32_t>(keys[i]);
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

// rows resized to count. Many rows are given a large block at once, written a huge page at a time rather than
// faulted in page by page: a table's first match is in fresh memory.
void ResizeRows(RowIndexes& rows, std::size_t count) {
    constexpr std::size_t kManyRows = (std::size_t{256} << 10) / sizeof(std::uint32_t);
    if (count >= kManyRows && rows.capacity() < count) rows.reserve(players::LargeBlockRoom<std::uint32_t>(count));
    rows.resize(count);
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
        ResizeRows(match.rows, stats.size());
        std::iota(match.rows.begin(), match.rows.end(), 0u);
    } else if (narrow) {
        const std::span<const std::uint32_t> candidates(match.rows);
        match.rows.resize(KeepMatchingNames(stats, candidates, filterLower, match.rows.data()));
    } else {
        ResizeRows(match.rows, stats.size());
        const std::size_t kept = filterLower.size() <= kShortFilter
                                     ? KeepShortMatches(stats, filterLower, match.rows.data())
                                     : KeepLongMatches(stats, filterLower, match.rows.data());
        match.rows.resize(kept);
    }
    return match;
}

void WriteSortedOrder(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                      std::span<std::uint32_t> order, const NameText& nameOf, SortThreads threads) {
    if (IsNumberColumn(column))
        SortByNumber(stats, rows, column, order.data());
    else if (IsColumn(column))
        SortByText(stats, rows, column, nameOf, threads, order.data());
    else
        std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(rows.size()), 0u);
}

std::vector<std::uint32_t> SortedOrder(const players::PlayerTable& stats, std::span<const std::uint32_t> rows,
                                       int column, const NameText& nameOf) {
    std::vector<std::uint32_t> order(rows.size());
    WriteSortedOrder(stats, rows, column, order, nameOf);
    return order;
}

RowIndexes ShownRows(const players::PlayerTable& stats, const NameFilter& filter, int sortColumn) {
    RowIndexes shown;
    ShownRows(stats, MatchFilter(stats, filter), sortColumn, shown);
    return shown;
}

void ShownRows(const players::PlayerTable& stats, const FilterMatch& match, int sortColumn, RowIndexes& shown,
               SortedOrders* orders) {
    const RowIndexes& kept = match.rows;
    if (!IsSortColumn(sortColumn) || kept.size() < 2) {
        shown.assign(kept.begin(), kept.end());
        return;
    }
    // A match of a few rows sorts faster on its own than the whole table does.
    const bool fromOrder = orders != nullptr && (orders->holds(stats, sortColumn) || kept.size() * 8 >= stats.size());
    if (!fromOrder) {
        // The order of positions in kept, made where the players go.
        shown.resize(kept.size());
        WriteSortedOrder(stats, kept, sortColumn, shown);
        for (std::uint32_t& row : shown) row = kept[row];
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
