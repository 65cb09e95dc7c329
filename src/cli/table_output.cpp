// SPDX-License-Identifier: MIT
#include "cli/table_output.h"

#include "core/list/columns.h"
#include "core/platform/platform.h"
#include "core/text/codepage1251.h"

#include <ctime>
#include <vector>

namespace varkon::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The columns' names joined by tabs, ending with LF.
std::string ColumnsTsvHeader() {
    std::string out;
    for (const list::ColumnSpec& column : list::kColumns) {
        if (column.id != list::NameColumn) out += '\t';
        out += column.name;
    }
    out += '\n';
    return out;
}

// Output text in the table's large blocks, for whole tables' lines: those of a million players take a few dozen
// page faults instead of tens of thousands.
using OutputText = std::basic_string<char, std::char_traits<char>, players::TableAllocator<char>>;

// The fields of a player as one TSV line in column order, ending with LF; a number is its decimal text.
template <typename Text>
void AppendTsvFields(Text& out, const players::PlayerRecord& player) {
    for (const list::ColumnSpec& column : list::kColumns) {
        if (column.id != list::NameColumn) out += '\t';
        if (column.number != nullptr)
            out += column.text(player);
        else
            out += TsvField(column.text(player));
    }
    out += '\n';
}

// The members of a player's JSON object in column order, keyed by the columns' names, without the braces.
template <typename Text>
void AppendJsonFields(Text& out, const players::PlayerRecord& player) {
    for (const list::ColumnSpec& column : list::kColumns) {
        if (column.id != list::NameColumn) out += ", ";
        out += '"';
        out += column.name;
        out += "\": ";
        if (column.number != nullptr)
            out += column.text(player);
        else
            out += JsonString(column.text(player));
    }
}

// Asks for the players of rows a few places ahead of at: their records first, then, once those have come, their
// texts, so that rows in any order are read without waiting for memory at each.
void PrefetchAhead(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, std::size_t at) {
    constexpr std::size_t kAhead = 8;
    if (at + 2 * kAhead < rows.size()) stats.prefetchRecord(rows[at + 2 * kAhead]);
    if (at + kAhead < rows.size()) stats.prefetchTexts(rows[at + kAhead]);
}

// A table's output is its head, its rows' texts with a separator after each but the last, and its tail; a table
// without rows is one text of its own.
struct TableShape {
    std::string_view head;
    std::string_view between;
    std::string_view tail;
    std::string_view none;
    void (*appendRow)(OutputText& out, const players::PlayerRecord& player);
    std::size_t rowBytes; // about what a row's text takes, for room ahead
};

void AppendTsvRow(OutputText& out, const players::PlayerRecord& player) {
    AppendTsvFields(out, player);
}

void AppendJsonRow(OutputText& out, const players::PlayerRecord& player) {
    out += '{';
    AppendJsonFields(out, player);
    out += '}';
}

TableShape ShapeOf(OutputFormat format) {
    static const std::string tsvHeader = ColumnsTsvHeader();
    if (format == OutputFormat::Json) return {"[\n", ",\n", "\n]\n", "[]\n", AppendJsonRow, 120};
    return {tsvHeader, "", "", tsvHeader, AppendTsvRow, 48};
}

// An empty buffer with room for a piece and its last line. One buffer is written again for every piece, so the
// output of a million players never stands whole in memory.
OutputText PieceBuffer() {
    OutputText out;
    out.reserve(kTablePieceBytes + 4096);
    return out;
}

// Hands out on to write once it holds a piece's worth, and empties it; false when write failed.
bool HandOnFullPiece(OutputText& out, const TablePieceWriter& write) {
    if (out.size() < kTablePieceBytes) return true;
    if (!write(out)) return false;
    out.clear();
    return true;
}

// The texts of rows end to end, in the order of the rows given: row k's from starts[k] to starts[k + 1].
struct RowTexts {
    OutputText lines;
    std::vector<std::uint64_t, players::TableAllocator<std::uint64_t>> starts;
};

// Appends to out the texts of the rows at order's places, in that order, each followed by the table's separator
// (the last by its tail), handing out on to write whenever it holds a piece's worth; false when write failed.
bool GatherRows(const RowTexts& texts, std::span<const std::uint32_t> order, const TableShape& shape, OutputText& out,
                const TablePieceWriter& write) {
    // The places and texts lie anywhere in memory: each row's place is asked for first, then, once that has come,
    // its text, a few rows ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * kAhead < order.size()) __builtin_prefetch(texts.starts.data() + order[i + 2 * kAhead]);
        if (i + kAhead < order.size()) {
            const std::uint32_t ahead = order[i + kAhead];
            __builtin_prefetch(texts.lines.data() + texts.starts[ahead]);
            __builtin_prefetch(texts.lines.data() + texts.starts[ahead + 1] - 1);
        }
        const std::uint32_t k = order[i];
        out.append(texts.lines.data() + texts.starts[k], texts.starts[k + 1] - texts.starts[k]);
        out += i + 1 < order.size() ? shape.between : shape.tail;
        if (!HandOnFullPiece(out, write)) return false;
    }
    return true;
}

} // namespace

std::string TsvField(std::string_view cp1251) {
    const std::string utf8 = text::Cp1251ToUtf8(cp1251);
    std::string out;
    out.reserve(utf8.size());
    const auto appendHex = [&out](unsigned char code) {
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 0x0F];
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        switch (byte) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                appendHex(byte);
            } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
                // U+0080-U+009F: the decoder's UTF-8 always has a continuation byte after $C2.
                appendHex(static_cast<unsigned char>(utf8[++i]));
            } else {
                out += utf8[i];
            }
            break;
        }
    }
    return out;
}

std::string JsonString(std::string_view cp1251) {
    const std::string utf8 = text::Cp1251ToUtf8(cp1251);
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            } else {
                out += c;
            }
            break;
        }
    }
    out += '"';
    return out;
}

bool WriteTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, OutputFormat format,
                const TablePieceWriter& write) {
    const TableShape shape = ShapeOf(format);
    if (rows.empty()) return write(shape.none);
    OutputText out = PieceBuffer();
    out += shape.head;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PrefetchAhead(stats, rows, i);
        shape.appendRow(out, stats[rows[i]]);
        out += i + 1 < rows.size() ? shape.between : shape.tail;
        if (!HandOnFullPiece(out, write)) return false;
    }
    return write(out);
}

bool WriteSortedTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                      OutputFormat format, const TablePieceWriter& write) {
    const TableShape shape = ShapeOf(format);
    if (rows.empty()) return write(shape.none);
    RowTexts texts;
    texts.starts.resize(rows.size() + 1);
    std::vector<std::uint32_t, players::TableAllocator<std::uint32_t>> order(rows.size());
    const auto sort = [&] { list::WriteSortedOrder(stats, rows, column, order, {}, list::SortThreads::One); };
    const auto makeTexts = [&] {
        texts.lines.reserve(rows.size() * shape.rowBytes);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            PrefetchAhead(stats, rows, k);
            texts.starts[k] = texts.lines.size();
            shape.appendRow(texts.lines, stats[rows[k]]);
        }
        texts.starts[rows.size()] = texts.lines.size();
    };
    platform::RunBeside(sort, makeTexts);
    OutputText out = PieceBuffer();
    out += shape.head;
    return GatherRows(texts, order, shape, out, write) && write(out);
}

std::string UtcTimeText(std::time_t time) {
    const std::tm parts = platform::UtcCalendarTime(time);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, size);
}

std::string_view WatchTsvHeader() noexcept {
    static const std::string header = "time\tevent\t" + ColumnsTsvHeader();
    return header;
}

std::string WatchTsvLine(std::string_view time, const WatchLine& line) {
    std::string out(time);
    out += '\t';
    out += WatchEventName(line.event);
    out += '\t';
    AppendTsvFields(out, line.player);
    return out;
}

std::string WatchJsonLine(std::string_view time, const WatchLine& line) {
    std::string out = "{\"time\": \"";
    out += time;
    out += "\", \"event\": \"";
    out += WatchEventName(line.event);
    out += "\", ";
    AppendJsonFields(out, line.player);
    out += "}\n";
    return out;
}

} // namespace varkon::cli
