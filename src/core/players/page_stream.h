// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"
#include "core/players/row_reader.h"
#include "core/players/table_allocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varkon::players {

// Builds the player table of a response from its bytes as they arrive, by the rule of ParsePage: the first longest
// line's rows. Only a line longer than every line before it can win, so the rows of such a line are read as soon as
// each is whole (a row mark after it has arrived) and the table of the line it replaced is dropped; a line that is
// not longer is kept only until it is. It holds the current line's unread bytes (in the table's large blocks) and
// one table: never more than the response's bytes and its table.
class PageStream {
public:
    // A stream at a response's start; the tables' large buffers come from blocks when given (see PlayerTable).
    explicit PageStream(TableBlockCache* blocks = nullptr);
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    // Says the response will be about bytes long, so that a table is given room once instead of growing.
    void expect(std::uint64_t bytes) noexcept { m_expected = bytes; }
    // Takes the response's next bytes; a NUL byte ends what is read of it.
    void append(std::string_view bytes);
    // The number of bytes taken since the response's start.
    std::uint64_t size() const noexcept { return m_received; }
    // The response has ended: its table, as ParsePage gives it for the bytes taken (holdsTable, when given, as there).
    // The stream is at a new response's start again.
    PlayerTable finish(bool* holdsTable = nullptr);
    // Forgets the response and gives back the memory that held it: the stream is at a new response's start.
    void clear();
    // The bytes of memory the stream holds: the current line's unread bytes and the table, room included.
    std::size_t heldBytes() const noexcept { return m_bytes.capacity() + m_table.heldBytes(); }

private:
    void extendLine(std::string_view piece);
    void startWinningLine();
    void readRows(bool lineEnded);
    void endLine();

    TableBlockCache* m_blocks;
    RowReader m_rows;
    // The current line's bytes not yet read into the table, from m_bytes[0] on.
    std::vector<char, TableAllocator<char>> m_bytes;
    // Where the current line's first unread row starts in m_bytes.
    std::size_t m_rowStart = 0;
    // How far m_bytes has been searched for the end of the row at m_rowStart, without finding it.
    std::size_t m_searched = 0;
    std::uint64_t m_lineLength = 0;
    // The length of the longest line that has ended.
    std::uint64_t m_longest = 0;
    // Whether the current line is longer than every line before it: its rows are read into m_table.
    bool m_winning = false;
    // The line length the winning line's table has been given room for; 0 before.
    std::uint64_t m_roomFor = 0;
    // Whether a row mark ended a row of the current winning line.
    bool m_marked = false;
    PlayerTable m_table;
    bool m_holdsTable = false;
    std::uint64_t m_received = 0;
    std::uint64_t m_expected = 0;
    // A NUL byte has come: nothing after it is read.
    bool m_ended = false;
};

} // namespace varkon::players
