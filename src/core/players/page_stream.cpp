// SPDX-License-Identifier: MIT
#include "core/players/page_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varkon::players {
namespace {

// Bytes are read this many at a time, so that the line-end search and the rows read the same bytes while they
// are in the cache.
constexpr std::size_t kSlice = std::size_t(256) << 10;

// A row whose end has been searched for this far is searched on only in the bytes that come: rows of a real page
// are a few hundred bytes, and searching a long one again from its start at every arrival would be quadratic.
constexpr std::size_t kLongRow = std::size_t(16) << 10;

constexpr std::string_view kRowMark = "<tr ";

// A winning line this long is taken for the table: it is given room for more rows than it has (see readRows).
constexpr std::uint64_t kTableLine = std::uint64_t(64) << 10;

} // namespace

PageStream::PageStream(TableBlockCache* blocks)
    : m_blocks(blocks), m_bytes(TableAllocator<char>(blocks)), m_table(blocks) {}

void PageStream::clear() {
    // A response may have left a long line's bytes here; a stream kept between responses keeps none of them.
    m_bytes = decltype(m_bytes)(TableAllocator<char>(m_blocks));
    m_rowStart = 0;
    m_searched = 0;
    m_lineLength = 0;
    m_longest = 0;
    m_winning = false;
    m_marked = false;
    m_table = PlayerTable(m_blocks);
    m_holdsTable = false;
    m_received = 0;
    m_expected = 0;
    m_ended = false;
}

void PageStream::append(std::string_view bytes) {
    m_received += bytes.size();
    while (!bytes.empty() && !m_ended) {
        const std::string_view slice = bytes.substr(0, kSlice);
        const std::size_t end = FindLineEnd(slice, 0);
        extendLine(slice.substr(0, end));
        if (end == slice.size()) {
            bytes.remove_prefix(slice.size());
            continue;
        }
        // CR, LF or NUL: the line ends; a CR LF pair leaves an empty line between, which never wins.
        endLine();
        m_ended = slice[end] == '\0';
        bytes.remove_prefix(end + 1);
    }
}

PlayerTable PageStream::finish(bool* holdsTable) {
    endLine();
    if (holdsTable) *holdsTable = m_holdsTable;
    PlayerTable table = std::move(m_table);
    clear();
    return table;
}

void PageStream::extendLine(std::string_view piece) {
    if (piece.empty()) return;
    m_lineLength += piece.size();
    const std::size_t size = m_bytes.size();
    // A long line's bytes are held in large blocks, filled a huge page at a time rather than page by page.
    if (size + piece.size() > m_bytes.capacity() && size + piece.size() > kTableLine)
        m_bytes.reserve(LargeBlockRoom<char>(2 * (size + piece.size())));
    m_bytes.resize(size + piece.size());
    std::memcpy(m_bytes.data() + size, piece.data(), piece.size());
    if (!m_winning) {
        if (m_lineLength <= m_longest) return;
        startWinningLine();
    }
    readRows(false);
}

// The current line has become longer than every line before it: the last one's table goes, and this one's starts.
void PageStream::startWinningLine() {
    m_winning = true;
    m_marked = false;
    m_rowStart = 0;
    m_searched = 0;
    m_roomFor = 0;
    m_table = PlayerTable(m_blocks);
}

// Reads the whole rows of the winning line that have arrived, and when it has ended, its last row.
void PageStream::readRows(bool lineEnded) {
    if (m_lineLength >= kTableLine && m_lineLength >= m_roomFor) {
        // Room for the expected length, or while none is known (or it has been passed), for four times the line
        // so far: a table that would grow a little at a time moves a few times in all, and its buffers are large
        // blocks of huge pages from the start. As ParsePage does for a whole line: rows longer than 64 bytes, at
        // most half of them texts. Room is address space until it is written.
        const std::uint64_t expected = m_expected > m_lineLength ? m_expected : m_lineLength * 4;
        m_roomFor = std::min<std::uint64_t>(expected, PlayerTable::kMaxTextBytes);
        m_table.reserveLarge(static_cast<std::size_t>(m_roomFor / 64), static_cast<std::size_t>(m_roomFor / 8),
                             static_cast<std::size_t>(m_roomFor / 2));
    }
    const std::size_t size = m_bytes.size();
    if (!lineEnded && m_searched - m_rowStart > kLongRow) {
        // The row's end was not among the bytes searched: it can only be a mark that ends in the new ones.
        const std::string_view bytes(m_bytes.data(), size);
        const std::size_t from = std::max(m_searched - (kRowMark.size() - 1), m_rowStart + 1);
        if (bytes.find(kRowMark, from) == std::string_view::npos) {
            m_searched = size;
            return;
        }
    }
    const std::string_view rows(m_bytes.data() + m_rowStart, size - m_rowStart);
    m_rowStart += m_rows.read(m_table, rows, lineEnded, m_marked);
    m_searched = size;
    // The bytes read go once they are as many as those left, so that each byte is moved at most once on average.
    if (m_rowStart >= kLongRow && m_rowStart >= size - m_rowStart) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_rowStart));
        m_searched -= m_rowStart;
        m_rowStart = 0;
    }
}

void PageStream::endLine() {
    if (m_winning) {
        // A row mark at the line's first byte is not a row's end; only then is the line's start still here.
        const bool startsWithMark = !m_marked && std::string_view(m_bytes.data(), m_bytes.size()).starts_with(kRowMark);
        readRows(true);
        m_longest = m_lineLength;
        m_holdsTable = m_marked || startsWithMark || !m_table.empty();
        m_winning = false;
    }
    m_bytes.clear();
    m_rowStart = 0;
    m_searched = 0;
    m_lineLength = 0;
}

} // namespace varkon::players
