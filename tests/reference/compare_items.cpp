// SPDX-License-Identifier: MIT
#include "compare_items.h"

#include "core/list/list_rules.h"
#include "core/text/codepage1251.h"
#include "core/text/number_text.h"

#include <cstdint>
#include <optional>
#include <string>

namespace varkon::reference {
namespace {

// Compares instead of subtracting, which could overflow near the ends of the 32-bit range. "12"
// against "5" gives -1, so 12 comes first.
int CompareNumbers(std::string_view a, std::string_view b) {
    const std::optional<std::int32_t> x = text::ParseInt32(a);
    const std::optional<std::int32_t> y = text::ParseInt32(b);
    if (!x || !y) return 0;
    if (*x > *y) return -1;
    if (*x < *y) return 1;
    return 0;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) noexcept {
    // Settled before compare(), which would put an empty text first: "" against "Stars" gives 1
    // here.
    if (a.empty() || b.empty()) {
        if (a.empty() == b.empty()) return 0;
        return a.empty() ? 1 : -1;
    }
    // compare() promises only a sign, which this reduces to -1, 0 or 1.
    const int result = a.compare(b);
    return (result > 0) - (result < 0);
}

// The row holds views, not copies, so the texts behind them must outlive it.
RowTexts RowTextsOf(const players::PlayerRecord& stat) {
    RowTexts row;
    for (int column = 0; column < list::kColumnCount; ++column)
        row[static_cast<std::size_t>(column)] = list::ColumnText(stat, column);
    return row;
}

int CompareItems(const RowTexts& a, const RowTexts& b, int column) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (column < 0 || column >= list::kColumnCount) return 0;
    const auto cell = static_cast<std::size_t>(column);
    if (column == list::NameColumn || column == list::GuildColumn)
        return CompareText(text::LowerCase1251(a[cell]), text::LowerCase1251(b[cell]));
    return CompareNumbers(a[cell], b[cell]);
}

} // namespace varkon::reference
