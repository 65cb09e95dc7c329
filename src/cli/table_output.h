// SPDX-License-Identifier: MIT
#pragma once

#include "cli/player_watch.h"
#include "players/player_table.h"

#include <cstdint>
#include <ctime>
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

// The header line "name<TAB>karma<TAB>kills<TAB>fame<TAB>guild", then one line per row of stats in the given order; every line ends with LF.
std::string TsvTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows);

// One JSON array of {"name","karma","kills","fame","guild"} objects, one per row in the given order, numbers as JSON numbers; ends with LF.
std::string JsonTable(const players::PlayerTable& stats, std::span<const std::uint32_t> rows);

// A moment in UTC, ISO 8601 to the second: "2026-12-15T07:05:09Z".
std::string UtcTimeText(std::time_t time);

// The watch's header line "time<TAB>event<TAB>name<TAB>karma<TAB>kills<TAB>fame<TAB>guild", ending with LF.
std::string_view WatchTsvHeader() noexcept;

// One watch event as a TSV line: the time, the event's name, then the player's five fields as in TsvTable; ends with LF.
std::string WatchTsvLine(std::string_view time, const WatchLine& line);

// One watch event as one JSON object on one line, keys time, event, name, karma, kills, fame, guild; ends with LF.
std::string WatchJsonLine(std::string_view time, const WatchLine& line);

} // namespace varkon::cli
