// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the page processing, the integer rule, the filter, every sort
// and the code page conversions, and stops on anything the rules promise never to happen:
// a crash or undefined behaviour (under the sanitizers), a table that differs from the
// literal rules' table, or a table, filter result or order that breaks its invariants.

#include "compare_items.h"
#include "literal_page_rules.h"
#include "plain_filter.h"

#include "core/list/list_rules.h"
#include "core/players/page_parser.h"
#include "core/players/page_receiver.h"
#include "core/players/page_stream.h"
#include "core/players/player_table.h"
#include "core/text/codepage1251.h"
#include "core/text/number_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using varkon::players::PlayerRecord;
using varkon::players::PlayerTable;
using varkon::reference::CompareItems;
using varkon::reference::RowTexts;
namespace text = varkon::text;
namespace players = varkon::players;
namespace list = varkon::list;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

// What survives StripTags holds no "<" with a ">" after it.
bool HoldsTag(std::string_view s) {
    const std::size_t open = s.find('<');
    return open != std::string_view::npos && s.find('>', open) != std::string_view::npos;
}

// A text that passes the integer rule reads back from its own decimal text.
void CheckInteger(std::string_view s) {
    const auto value = text::ParseInt32(s);
    if (!value) return;
    Check(!s.empty() && s.back() != ' ', "a text with a trailing blank or no digits passed the integer rule");
    Check(text::ParseInt32(text::DecimalText(*value)) == value, "a value does not read back from its decimal text");
}

void CheckTable(const PlayerTable& stats) {
    for (const PlayerRecord& s : stats) {
        Check(s.nameLower == text::LowerCase1251(s.name), "the lower-cased name is not the name lower-cased");
        Check(s.karmaText == text::DecimalText(s.karma), "the karma text is not the decimal text of the karma");
        Check(s.killsText == text::DecimalText(s.kills), "the kills text is not the decimal text of the kills");
        Check(s.fameText == text::DecimalText(s.fame), "the fame text is not the decimal text of the fame");
        Check(s.guild != "&nbsp", "a guild kept the no-guild placeholder");
        for (const std::string_view t : {s.name, s.guild}) {
            Check(t.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
                  "a cell holds a line break or NUL");
            Check(!HoldsTag(t), "a cell still holds a tag");
        }
    }
}

bool SameTable(const PlayerTable& a, const PlayerTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].nameLower != b[i].nameLower || a[i].karma != b[i].karma ||
            a[i].karmaText != b[i].karmaText || a[i].kills != b[i].kills || a[i].killsText != b[i].killsText ||
            a[i].fame != b[i].fame || a[i].fameText != b[i].fameText || a[i].guild != b[i].guild)
            return false;
    return true;
}

// The literal rules are quadratic: beyond a few KiB a run would spend its time there, and the rule
// mistakes they catch show on small pages already. The invariants are checked on every input.
constexpr std::size_t kLiteralLimit = 4096;

// Sorts the given rows of stats by every column and checks the order: a permutation, sorted and stable under the
// plain comparison of the rows' texts, the identity for the columns that sort nothing.
void CheckSorts(const PlayerTable& stats, const std::vector<std::uint32_t>& rows) {
    std::vector<RowTexts> texts;
    for (const std::uint32_t row : rows) texts.push_back(varkon::reference::RowTextsOf(stats[row]));
    for (int column = -1; column <= list::kColumnCount; ++column) {
        const std::vector<std::uint32_t> order = list::SortedOrder(stats, rows, column);
        Check(order.size() == rows.size(), "the order has a different length");
        std::vector<bool> seen(rows.size(), false);
        for (const std::uint32_t position : order) {
            Check(position < rows.size() && !seen[position], "the order is not a permutation");
            seen[position] = true;
        }
        if (!list::IsColumn(column)) {
            for (std::size_t i = 0; i < order.size(); ++i)
                Check(order[i] == i, "an order without a column moved a row");
            continue;
        }
        for (std::size_t i = 1; i < order.size(); ++i) {
            const int result = CompareItems(texts[order[i - 1]], texts[order[i]], column);
            Check(result <= 0, "adjacent rows are out of order");
            if (result == 0) Check(order[i - 1] < order[i], "equal rows lost their page order");
        }
    }
}

std::vector<std::uint32_t> AllRows(const PlayerTable& stats) {
    std::vector<std::uint32_t> rows(stats.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint32_t>(i);
    return rows;
}

// The filter typed as the Windows-1251 bytes' characters: always the bytes lower-cased.
list::NameFilter TypedFilter(std::string_view cp1251) {
    list::NameFilter filter = list::FilterOfUtf8(text::Cp1251ToUtf8(cp1251));
    Check(filter.kind == list::NameFilter::Kind::Bytes && filter.lower == text::LowerCase1251(cp1251),
          "a text of the code page typed as UTF-8 is not its own bytes lower-cased");
    return filter;
}

// orders: the orders kept for stats over the calls, which must give the rows a sort of the filter's rows gives.
void CheckFilter(const PlayerTable& stats, std::string_view filter, list::SortedOrders& orders) {
    const list::NameFilter typed = TypedFilter(filter);
    const list::FilterMatch match = list::MatchFilter(stats, typed);
    const std::vector<std::uint32_t> kept(match.rows.begin(), match.rows.end());
    Check(kept == varkon::reference::FilterRows(stats, filter),
          "the filter kept a row it should drop, or dropped one it should keep");
    CheckSorts(stats, kept);

    // The shown rows: the kept rows in table order, then in the sorted order of each column.
    for (int column = -1; column <= list::kColumnCount; ++column) {
        const list::RowIndexes shown = list::ShownRows(stats, typed, column);
        const std::vector<std::uint32_t> rows(shown.begin(), shown.end());
        Check(std::is_permutation(rows.begin(), rows.end(), kept.begin(), kept.end()),
              "the shown rows are not the rows the filter keeps");
        list::RowIndexes fromOrders;
        list::ShownRows(stats, match, column, fromOrders, &orders);
        Check(std::equal(fromOrders.begin(), fromOrders.end(), rows.begin(), rows.end()),
              "the shown rows from the kept orders differ from a sort of the filter's rows");
        if (!list::IsColumn(column)) {
            Check(rows == kept, "the shown rows without a column are not in table order");
            continue;
        }
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const int result = CompareItems(varkon::reference::RowTextsOf(stats[rows[i - 1]]),
                                            varkon::reference::RowTextsOf(stats[rows[i]]), column);
            Check(result <= 0, "adjacent shown rows are out of order");
            if (result == 0) Check(rows[i - 1] < rows[i], "equal shown rows lost their table order");
        }
    }

    // The same bytes taken as UTF-8: what the code page lacks, or malformed text, matches no name.
    const list::NameFilter utf8 = list::FilterOfUtf8(filter);
    if (utf8.matchesNoName()) Check(list::ShownRows(stats, utf8, 0).empty(), "a filter no name holds showed rows");
}

// Filter edits read from the input, two bytes a step (what to do, and a byte of the input or of a name): every
// step's match, narrowed from the step before when it can be, must be what a search of the whole table gives.
void CheckTyping(const PlayerTable& stats, std::string_view script) {
    const std::string_view names = stats.lowerNames();
    std::string filter;
    list::FilterMatch previous = list::MatchFilter(stats, TypedFilter(filter));
    for (std::size_t i = 0; i + 1 < script.size() && i < 96; i += 2) {
        const auto op = static_cast<unsigned char>(script[i]);
        const auto arg = static_cast<unsigned char>(script[i + 1]);
        const char c =
            (op & 0x80) != 0 && !names.empty() ? names[(arg * 131u + i) % names.size()] : static_cast<char>(arg);
        switch (op % 6) {
        case 0:
        case 1: filter.push_back(c); break;
        case 2: filter.insert(filter.begin(), c); break;
        case 3:
            if (!filter.empty()) filter.pop_back();
            break;
        case 4:
            if (!filter.empty()) filter.erase(filter.begin());
            break;
        default: filter.assign(1, c); break;
        }
        const list::NameFilter typed = TypedFilter(filter);
        list::FilterMatch match = list::MatchFilter(stats, typed, previous);
        Check(match.rows == list::MatchFilter(stats, typed).rows, "a narrowed filter differs from the whole table's");
        const std::vector<std::uint32_t> plain = varkon::reference::FilterRows(stats, filter);
        Check(std::equal(match.rows.begin(), match.rows.end(), plain.begin(), plain.end()),
              "the filter differs from a search of each name");
        previous = std::move(match);
    }
}

// A number for a raw cell: its value by the integer rule, or else one made of its first bytes.
std::int32_t NumberOf(std::string_view cell) {
    if (const auto value = text::ParseInt32(cell)) return *value;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(cell.size(), 4); ++i)
        bits = (bits << 8) | static_cast<unsigned char>(cell[i]);
    return static_cast<std::int32_t>(bits);
}

// Players straight from the input, cut at TAB into cells and at LF into rows: names, guilds and numbers the
// parser would never produce.
PlayerTable RawTable(std::string_view input) {
    PlayerTable table;
    while (!input.empty() && table.size() < 256) {
        const std::size_t lineEnd = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, lineEnd);
        input.remove_prefix(std::min(lineEnd + 1, input.size()));
        std::string_view cells[list::kColumnCount];
        for (std::string_view& cell : cells) {
            const std::size_t tab = std::min(line.find('\t'), line.size());
            cell = line.substr(0, tab);
            line.remove_prefix(std::min(tab + 1, line.size()));
        }
        players::AddPlayer(table, cells[list::NameColumn], NumberOf(cells[list::KarmaColumn]),
                           NumberOf(cells[list::KillsColumn]), NumberOf(cells[list::FameColumn]),
                           cells[list::GuildColumn]);
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    bool holdsTable = false;
    const PlayerTable stats = players::ParsePage(input, nullptr, &holdsTable);
    CheckTable(stats);
    Check(SameTable(stats, players::ParsePage(players::LongestLine(input))),
          "the lines around the longest line changed the table");
    if (size <= kLiteralLimit)
        Check(SameTable(stats, varkon::reference::LiteralParsePage(input)),
              "the table differs from the literal rules' table");

    // The same bytes as they would arrive from the network, in pieces whose sizes the input's own bytes choose.
    players::PageStream stream;
    for (std::size_t at = 0, k = 0; at < size; ++k) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[k % size] % 23);
        stream.append(input.substr(at, piece));
        at += piece;
    }
    bool streamHoldsTable = !holdsTable;
    Check(SameTable(stats, stream.finish(&streamHoldsTable)), "the table read piece by piece differs");
    Check(streamHoldsTable == holdsTable, "reading piece by piece changed whether the answer holds a table");

    // The same through a receiver, each piece written into its room, its reading thread taking over at a byte the
    // input chooses; for one input in 16 only, since a thread and a fresh ring per input cost as much as ten inputs.
    if (size > 0 && data[size - 1] % 16 == 0) {
        players::PageReceiver receiver(nullptr, data[0] % (size + 1));
        for (std::size_t at = 0, k = 0; at < size; ++k) {
            const std::span<char> room = receiver.room();
            const std::size_t piece =
                std::min<std::size_t>({size - at, room.size(), std::size_t(1 + data[(k + 7) % size] % 31)});
            std::memcpy(room.data(), data + at, piece);
            receiver.commit(piece);
            at += piece;
        }
        bool receivedHoldsTable = !holdsTable;
        Check(SameTable(stats, receiver.finish(&receivedHoldsTable)), "the table received piece by piece differs");
        Check(receivedHoldsTable == holdsTable, "receiving piece by piece changed whether the answer holds a table");
    }

    CheckInteger(input);
    for (std::size_t start = 0; start < std::min<std::size_t>(size, 32); ++start)
        for (const std::size_t length : {1, 2, 3, 5, 8, 11, 12, 16, 24}) CheckInteger(input.substr(start, length));

    Check(text::Utf8ToCp1251(text::Cp1251ToUtf8(input)) == input, "a Windows-1251 text changed through UTF-8 and back");
    Check(text::Utf8ToCp1251(input).size() <= size, "encoding to Windows-1251 made a text longer");

    const std::string stripped = players::StripTags(input);
    Check(stripped.size() <= size && !HoldsTag(stripped), "StripTags left a tag");
    if (size >= 2) {
        // Small positions from the first two bytes, or (when the first byte's top bit is set) the
        // extremes of the argument type, where to - from + 1 does not fit it.
        const bool extreme = data[0] & 0x80;
        const auto position = [extreme](std::uint8_t byte) -> long long {
            if (!extreme) return static_cast<std::int8_t>(byte);
            const long long magnitude = std::numeric_limits<long long>::max() - (byte & 0x0F);
            return byte & 0x40 ? -magnitude - 1 : magnitude;
        };
        const long long from = position(data[0]);
        const long long to = position(data[1]);
        const std::string_view copy = players::CopyRange(input, from, to);
        const __int128 count = static_cast<__int128>(to) - from + 1;
        const __int128 start = std::max<__int128>(from, 1);
        const __int128 expected =
            std::max<__int128>(0, std::min<__int128>(count, static_cast<__int128>(size) - start + 1));
        Check(static_cast<__int128>(copy.size()) == (count <= 0 ? 0 : expected), "CopyRange copied the wrong length");
        Check(copy.empty() || copy.data() == input.data() + static_cast<std::size_t>(start - 1),
              "CopyRange started at the wrong position");
    }

    // The filter: a few bytes of the input, and a piece of a parsed name that must match.
    const std::size_t filterLength = size == 0 ? 0 : data[0] % 5;
    list::SortedOrders orders;
    CheckFilter(stats, input.substr(std::min<std::size_t>(1, size), filterLength), orders);
    if (!stats.empty()) {
        const std::string_view name = stats[size % stats.size()].name;
        const std::string_view piece = std::string_view(name).substr(name.size() / 3, 3);
        Check(!list::MatchFilter(stats, TypedFilter(piece)).rows.empty(), "a piece of a name matched no row");
        CheckFilter(stats, piece, orders);
    }

    CheckSorts(stats, AllRows(stats));

    const PlayerTable rawTable = RawTable(input);
    CheckSorts(rawTable, AllRows(rawTable));

    CheckTyping(stats, input);
    CheckTyping(rawTable, input);

    // A match over one table never narrows the search of another.
    const list::NameFilter first = TypedFilter(input.substr(0, std::min<std::size_t>(size, 1)));
    const list::NameFilter second = TypedFilter(input.substr(0, std::min<std::size_t>(size, 2)));
    Check(list::MatchFilter(stats, second, list::MatchFilter(rawTable, first)).rows ==
              list::MatchFilter(stats, second).rows,
          "a match over another table narrowed the search");
    return 0;
}
