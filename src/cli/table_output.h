// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_options.h"
#include "cli/player_watch.h"
#include "core/players/player_table.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The two output formats of varkon-players. Texts leave the program here, so this is
// where the page's Windows-1251 bytes become UTF-8.
namespace varkon::cli {

// A Windows-1251 text as one TSV field in UTF-8: backslash, tab, LF and CR become \\, \t, \n and \r, every other character U+0000-U+001F, U+007F and U+0080-U+009F becomes \x and two lowercase hex digits of its code.
std::string TsvField(std::string_view cp1251);

// A Windows-1251 text as a quoted JSON string in UTF-8: quote and backslash escaped, control bytes as \b \f \n \r \t or \u00XX.
std::string JsonString(std::string_view cp1251);

// Takes the next piece of a table's output; false when it could not, which ends the table there.
using TablePieceWriter = std::function<bool(std::string_view piece)>;

// The size from which a table's output is handed on: a piece is about this long and ends with a whole line.
inline constexpr std::size_t kTablePieceBytes = std::size_t{64} << 10;

// Hands write the table of rows (players of stats) in the given order, in pieces; false as soon as write is. TSV: the header line "name<TAB>karma<TAB>kills<TAB>fame<TAB>guild", then one line per row; JSON: one array of {"name","karma","kills","fame","guild"} objects, one per row and line, numbers as JSON numbers. Every line ends with LF.
bool WriteTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, OutputFormat format,
                const TablePieceWriter& write);

// WriteTable of rows stably sorted by column 0-4 by the list's rules. A row's line is the same in any order, so the lines are made while another thread sorts, then handed on in the sorted order.
bool WriteSortedTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows, int column,
                      OutputFormat format, const TablePieceWriter& write);

// A moment in UTC, ISO 8601 to the second: "2026-12-15T07:05:09Z".
std::string UtcTimeText(std::time_t time);

// The watch's header line "time<TAB>event<TAB>name<TAB>karma<TAB>kills<TAB>fame<TAB>guild", ending with LF.
std::string_view WatchTsvHeader() noexcept;

// One watch event as a TSV line: the time, the event's name, then the player's five fields as in TsvTable; ends with LF.
std::string WatchTsvLine(std::string_view time, const WatchLine& line);

// One watch event as one JSON object on one line, keys time, event, name, karma, kills, fame, guild; ends with LF.
std::string WatchJsonLine(std::string_view time, const WatchLine& line);

} // namespace varkon::cli
