// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The page rules on one line: where lines end, tags, and the rows of a line. Linear in their input; any bytes
// are accepted, and text that does not fit is skipped.
namespace varkon::players {

// Index of the first CR, LF or NUL at or after pos in text, or text.size() when there is none.
std::size_t FindLineEnd(std::string_view text, std::size_t pos) noexcept;

// Appends text without its tags to out: a "<" through the first ">" after it goes; a lone ">" or "<" stays.
void AppendStripped(std::string& out, std::string_view text);

// Reads a line's rows into a player table: each row cut at the next "<tr " from its second byte, five cells each,
// kept when all three numbers pass the integer rule. It keeps the rows' working memory from call to call.
class RowReader {
public:
    RowReader();
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Reads the rows of line, which starts where a row starts (the line's start, or the "tr " of a row mark), into stats: every row a row mark ends, and when lineEnded the rest as the last row; returns the bytes read and sets marked when a row mark ended a row.
    std::size_t read(PlayerTable& stats, std::string_view line, bool lineEnded, bool& marked);

private:
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch;
};

} // namespace varkon::players
