#include "list/list_rules.h"

#include "text/codepage1251.h"
#include "text/number_text.h"

#include <string.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <type_traits>
#include <optional>
#include <string>

namespace varkon::list {
namespace {

// A text key: the first eight bytes as a big-endian number decide most comparisons
// without touching the key arena.
struct TextKey {
    std::uint64_t prefix;
    std::size_t offset;
    std::size_t length;
    std::uint32_t row;
};

std::uint64_t PrefixOf(std::string_view s) noexcept {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return prefix;
}

std::vector<std::uint32_t> SortByText(std::size_t count, int column, const CellText& cellText) {
    std::string arena;
    std::vector<TextKey> keys(count);
    for (std::size_t row = 0; row < count; ++row) {
        const std::string_view cell = cellText(row, column);
        const std::size_t offset = arena.size();
        arena.append(cell);
        for (std::size_t i = offset; i < arena.size(); ++i)
            arena[i] = static_cast<char>(text::LowerByte1251(static_cast<unsigned char>(arena[i])));
        keys[row] = TextKey{PrefixOf(std::string_view(arena).substr(offset)), offset, cell.size(),
                            static_cast<std::uint32_t>(row)};
    }
    const std::string_view all(arena);
    std::stable_sort(keys.begin(), keys.end(), [all](const TextKey& a, const TextKey& b) {
        if (a.length == 0 || b.length == 0) return a.length != 0 && b.length == 0;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return all.substr(a.offset, a.length) < all.substr(b.offset, b.length);
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].row;
    return order;
}

struct NumberKey {
    std::int32_t value;
    std::uint32_t row;
};

// A row whose cell is no number compares equal to every row, which no ordering can honour
// for all pairs; such rows keep their places and the numbered rows are sorted in the
// places between them, so every pair of neighbours still compares <= 0.
std::vector<std::uint32_t> SortByNumber(std::size_t count, int column, const CellText& cellText) {
    std::vector<std::uint32_t> order(count);
    std::vector<std::uint32_t> slots;
    std::vector<NumberKey> keys;
    keys.reserve(count);
    slots.reserve(count);
    for (std::size_t row = 0; row < count; ++row) {
        const auto index = static_cast<std::uint32_t>(row);
        order[row] = index;
        if (const std::optional<std::int32_t> value = text::ParseInt32(cellText(row, column))) {
            keys.push_back(NumberKey{*value, index});
            slots.push_back(index);
        }
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const NumberKey& a, const NumberKey& b) { return a.value > b.value; });
    for (std::size_t i = 0; i < keys.size(); ++i) order[slots[i]] = keys[i].row;
    return order;
}

// The first occurrence of needle (not empty) in text, or npos. The C library's search is linear in both texts,
// where a naive search slows down on a long filter against a long name.
std::size_t FindBytes(std::string_view text, std::string_view needle) noexcept {
    const void* found = ::memmem(text.data(), text.size(), needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Every player of a table, as a list of candidates.
struct AllRows {
    std::size_t count;
    std::size_t size() const noexcept { return count; }
    std::uint32_t operator[](std::size_t k) const noexcept { return static_cast<std::uint32_t>(k); }
};

// Between two candidates further apart than this in the names, a search stops and starts again at the second:
// a new search costs about as much as reading this many bytes.
constexpr std::size_t kLongestGap = 128;

// The candidates (ascending player indexes) whose lower-cased name holds filterLower (not empty), in order.
// One search runs over the names end to end across a run of near candidates; a hit that straddles two names,
// or lies in a name that is no candidate, counts for none, and the search goes on from the next candidate that
// can still hold one. A name shorter than the filter is never searched, so the searches' set-up costs at most
// the length of the names.
template <typename Candidates>
std::vector<std::uint32_t> MatchingRows(const players::Stats& stats, const Candidates& candidates,
                                        std::string_view filterLower) {
    const std::string_view names = stats.lowerNames();
    const std::size_t length = filterLower.size();
    const std::size_t count = candidates.size();
    const auto start = [&](std::size_t k) { return stats.lowerNameStart(candidates[k]); };
    const auto end = [&](std::size_t k) { return stats.lowerNameStart(candidates[k] + 1); };
    std::vector<std::uint32_t> kept;
    std::size_t runEnd = 0;      // the candidates [k, runEnd) form one stretch of names to search
    std::size_t runEndByte = 0;  // where the last of them ends in names
    std::size_t k = 0;
    while (k < count) {
        if (end(k) - start(k) < length) {
            ++k;
            continue;
        }
        if (k >= runEnd) {
            if constexpr (std::is_same_v<Candidates, AllRows>) {
                runEnd = count;
            } else {
                runEnd = k + 1;
                while (runEnd < count && start(runEnd) - end(runEnd - 1) <= kLongestGap) ++runEnd;
            }
            runEndByte = end(runEnd - 1);
        }
        const std::size_t from = start(k);
        const std::size_t hit = FindBytes(names.substr(from, runEndByte - from), filterLower);
        if (hit == std::string_view::npos) {
            k = runEnd;
            continue;
        }
        const std::size_t at = from + hit;
        // Candidates that end before the hit does hold no occurrence; the run's last one ends after it.
        while (end(k) < at + length) ++k;
        if (start(k) <= at) kept.push_back(candidates[k++]);
    }
    return kept;
}

} // namespace

std::string_view ColumnText(const players::TStat& stat, int column) noexcept {
    switch (column) {
    case NameColumn: return stat.Name;
    case KarmaColumn: return stat.KarmaText;
    case KillsColumn: return stat.KillsText;
    case FameColumn: return stat.FameText;
    case GuildColumn: return stat.Guild;
    default: return {};
    }
}

bool PassesFilter(std::string_view filterLower, std::string_view nameLower) noexcept {
    return filterLower.empty() || FindBytes(nameLower, filterLower) != std::string_view::npos;
}

std::vector<std::uint32_t> FilterRows(const players::Stats& stats, std::string_view filterText) {
    return MatchFilter(stats, filterText).rows;
}

FilterMatch MatchFilter(const players::Stats& stats, std::string_view filterText, const FilterMatch* previous) {
    FilterMatch match{text::LowerCase1251(filterText), {}};
    if (match.filterLower.empty()) {
        match.rows.resize(stats.size());
        std::iota(match.rows.begin(), match.rows.end(), 0u);
    } else if (previous != nullptr && previous->rows.size() < stats.size() &&
               FindBytes(match.filterLower, previous->filterLower) != std::string_view::npos) {
        // A name that holds the new filter holds the previous one too.
        match.rows = MatchingRows(stats, std::span<const std::uint32_t>(previous->rows), match.filterLower);
    } else {
        match.rows = MatchingRows(stats, AllRows{stats.size()}, match.filterLower);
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

std::vector<std::uint32_t> SortedOrder(std::size_t count, int column, const CellText& cellText) {
    switch (column) {
    case NameColumn:
    case GuildColumn:
        return SortByText(count, column, cellText);
    case KarmaColumn:
    case KillsColumn:
    case FameColumn:
        return SortByNumber(count, column, cellText);
    default: {
        std::vector<std::uint32_t> order(count);
        std::iota(order.begin(), order.end(), 0u);
        return order;
    }
    }
}

std::vector<std::uint32_t> ShownRows(const players::Stats& stats, std::string_view filterText, int sortColumn) {
    return ShownRows(stats, MatchFilter(stats, filterText), sortColumn);
}

std::vector<std::uint32_t> ShownRows(const players::Stats& stats, const FilterMatch& match, int sortColumn) {
    const std::vector<std::uint32_t>& kept = match.rows;
    if (sortColumn < 0 || sortColumn >= kColumnCount || kept.size() < 2) return kept;
    const std::vector<std::uint32_t> order = SortedOrder(
        kept.size(), sortColumn, [&](std::size_t row, int column) { return ColumnText(stats[kept[row]], column); });
    std::vector<std::uint32_t> shown(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) shown[i] = kept[order[i]];
    return shown;
}

} // namespace varkon::list
