#include "list/list_rules.h"

#include "text/codepage1251.h"
#include "text/number_text.h"

#include <algorithm>
#include <numeric>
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
    return filterLower.empty() || nameLower.find(filterLower) != std::string_view::npos;
}

std::vector<std::uint32_t> FilterRows(const players::Stats& stats, std::string_view filterText) {
    const std::string filterLower = text::LowerCase1251(filterText);
    std::vector<std::uint32_t> kept;
    if (filterLower.empty()) {
        kept.resize(stats.size());
        std::iota(kept.begin(), kept.end(), 0u);
        return kept;
    }
    for (std::size_t i = 0; i < stats.size(); ++i)
        if (PassesFilter(filterLower, stats[i].NameLower)) kept.push_back(static_cast<std::uint32_t>(i));
    return kept;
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
    const std::vector<std::uint32_t> kept = FilterRows(stats, filterText);
    if (sortColumn < 0 || sortColumn >= kColumnCount || kept.size() < 2) return kept;
    const std::vector<std::uint32_t> order = SortedOrder(
        kept.size(), sortColumn, [&](std::size_t row, int column) { return ColumnText(stats[kept[row]], column); });
    std::vector<std::uint32_t> shown(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) shown[i] = kept[order[i]];
    return shown;
}

} // namespace varkon::list
