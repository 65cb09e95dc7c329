// SPDX-License-Identifier: MIT
#include "cli/table_output.h"

#include "list/columns.h"
#include "platform/platform.h"
#include "text/codepage1251.h"

#include <ctime>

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

// The fields of a player as one TSV line in column order, ending with LF; a number is its decimal text.
void AppendTsvFields(std::string& out, const players::PlayerRecord& player) {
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
void AppendJsonFields(std::string& out, const players::PlayerRecord& player) {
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

std::string TsvTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows) {
    std::string out = ColumnsTsvHeader();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PrefetchAhead(stats, rows, i);
        AppendTsvFields(out, stats[rows[i]]);
    }
    return out;
}

std::string JsonTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows) {
    if (rows.empty()) return "[]\n";
    std::string out = "[\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PrefetchAhead(stats, rows, i);
        out += '{';
        AppendJsonFields(out, stats[rows[i]]);
        out += i + 1 < rows.size() ? "},\n" : "}\n";
    }
    out += "]\n";
    return out;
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
