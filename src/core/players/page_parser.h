// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <string>
#include <string_view>

// Reads the player table out of a raw status page response. Every function here is
// linear in its input and accepts any bytes: text that does not fit is skipped, never
// reported. Positions in the comments are 1-based, as the page rules count them.
namespace varkon::players {

// To - From + 1 characters (1-based) starting at From, a From below 1 then taken as 1; "" for a count <= 0, never past the end.
inline std::string_view CopyRange(std::string_view text, long long from, long long to) noexcept {
    if (to < from) return {};
    // to - from + 1 overflows for extreme arguments; to - from fits an unsigned 64-bit value.
    const unsigned long long span = static_cast<unsigned long long>(to) - static_cast<unsigned long long>(from);
    const long long start = from < 1 ? 1 : from;
    const auto size = static_cast<long long>(text.size());
    if (start > size) return {};
    const auto available = static_cast<unsigned long long>(size - start + 1);
    const unsigned long long count = span >= available ? available : span + 1;
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

// Removes every tag, a "<" through the first ">" after it; a ">" with no "<" before it, and a "<" with no ">" after it, stay as text.
std::string StripTags(std::string_view text);

// The first longest line of a response; lines end at CR, LF or CR LF, and a NUL byte ends the text.
std::string_view LongestLine(std::string_view response) noexcept;

// Builds the player table from a whole response: rows of the longest line cut at each "<tr " from position 2, five cells each, kept when all three numbers pass the integer rule; its large buffers come from blocks when given (see PlayerTable).
// When holdsTable is given, it is set to whether the answer has a player table at all: its longest line holds a row mark "<tr " (at any position) or gave a player; false tells an answer that is not a status page from a page with nobody on it.
PlayerTable ParsePage(std::string_view response, TableBlockCache* blocks = nullptr, bool* holdsTable = nullptr);

} // namespace varkon::players
