// SPDX-License-Identifier: MIT
#include "core/players/row_reader.h"

#include "core/players/page_parser.h"
#include "core/text/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varkon::players {
namespace {

constexpr std::string_view kNoGuild = "&nbsp";

// The block-at-a-time scans ask for the memory this far ahead: on a page larger than the caches they would
// otherwise wait for every cache line in turn. They ask only inside the buffer: a pointer past its end is
// not one the program may form.
constexpr std::size_t kPrefetchDistance = 512;

#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;

// One bit per byte of the 16 at p that equals one of the given bytes, the first byte in the lowest bit.
template <char... Bytes>
unsigned MatchMask(const char* p) noexcept {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i any = _mm_setzero_si128();
    ((any = _mm_or_si128(any, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(any));
}
#else
constexpr std::size_t kBlock = 8;

// One high bit per byte of the 8 at p that equals one of the given bytes, the first byte in the lowest bits.
template <char... Bytes>
std::uint64_t MatchMask(const char* p) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fULL;
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The high bit of each byte of x that is zero, and of no other (no carry crosses a byte).
    const auto zeroBytes = [&](char byte) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
        return ~(((x & kLows) + kLows) | x | kLows);
    };
    return (zeroBytes(Bytes) | ...);
}
#endif

// The offset in its block of the byte a mask bit stands for.
template <typename Mask>
std::size_t MaskOffset(Mask mask) noexcept {
    return kBlock == 16 ? static_cast<std::size_t>(std::countr_zero(mask))
                        : static_cast<std::size_t>(std::countr_zero(mask)) >> 3;
}

} // namespace

std::size_t FindLineEnd(std::string_view s, std::size_t pos) noexcept {
    const char* const data = s.data();
    const std::size_t size = s.size();
    std::size_t i = pos;
    for (; size - i >= kBlock; i += kBlock) {
        if (size - i > kPrefetchDistance) __builtin_prefetch(data + i + kPrefetchDistance);
        if (const auto mask = MatchMask<'\r', '\n', '\0'>(data + i)) {
            i += MaskOffset(mask);
            break;
        }
    }
    while (i < size && data[i] != '\r' && data[i] != '\n' && data[i] != '\0') ++i;
    return i;
}

// Cells are short: plain loops beat a library search call per tag.
void AppendStripped(std::string& out, std::string_view text) {
    const char* pos = text.data();
    const char* const end = pos + text.size();
    while (pos != end) {
        const char* const open = std::find(pos, end, '<');
        if (open == end) break;
        const char* const close = std::find(open + 1, end, '>');
        if (close == end) break;
        out.append(pos, open);
        pos = close + 1;
    }
    out.append(pos, end);
}

namespace {

// text without its tags, which holds a "<" when hasLess: text itself when it holds none, else the stripped text
// in scratch.
std::string_view Stripped(std::string_view text, bool hasLess, std::string& scratch) {
    if (!hasLess) return text;
    scratch.clear();
    AppendStripped(scratch, text);
    return scratch;
}

// Offsets in a row, in row order: a growable array that the row scan fills a block at a time, with room made
// once per block instead of once per offset.
class Offsets {
public:
    std::size_t size() const noexcept { return m_size; }
    std::size_t operator[](std::size_t index) const noexcept { return m_data[index]; }
    void clear() noexcept { m_size = 0; }
    // Room for count more offsets.
    void makeRoom(std::size_t count) {
        if (m_capacity - m_size >= count) return;
        const std::size_t capacity = std::max(2 * m_capacity, m_size + count);
        auto data = std::make_unique<std::size_t[]>(capacity);
        std::copy(m_data.get(), m_data.get() + m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }
    // Appends an offset where makeRoom made room for it.
    void append(std::size_t offset) noexcept { m_data[m_size++] = offset; }

private:
    std::unique_ptr<std::size_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The "<td>" and "</td>" marks of one row and its other "<" bytes, as offsets in the row, in row order.
struct CellMarks {
    Offsets opens;
    Offsets closes;
    Offsets others;
};

// A cell's text, tags not yet stripped, and whether it holds a "<" (that is, whether it has tags to strip).
struct Cell {
    std::string_view text;
    bool hasLess = false;
};

// One pass over the row that starts at start in line: fills marks with the row's marks and returns the index of
// the "<" of the next "<tr " found from start + 1, which ends the row, or npos for the last row. Marks sit a few
// bytes apart in a page, so instead of a library search call per mark this finds the "<" bytes a block at a
// time and sorts each of them in place.
std::size_t ScanRow(std::string_view line, std::size_t start, CellMarks& marks) {
    marks.opens.clear();
    marks.closes.clear();
    marks.others.clear();
    const char* const data = line.data();
    const std::size_t size = line.size();
    const auto endsRow = [&](std::size_t at) {
        marks.opens.makeRoom(1);
        marks.closes.makeRoom(1);
        marks.others.makeRoom(1);
        const std::size_t left = size - at;
        if (left >= 4 && data[at + 1] == 't') {
            if (data[at + 2] == 'r' && data[at + 3] == ' ' && at > start) return true;
            if (data[at + 2] == 'd' && data[at + 3] == '>') {
                marks.opens.append(at - start);
                return false;
            }
        } else if (left >= 5 && data[at + 1] == '/' && data[at + 2] == 't' && data[at + 3] == 'd' &&
                   data[at + 4] == '>') {
            marks.closes.append(at - start);
            return false;
        }
        marks.others.append(at - start);
        return false;
    };
    std::size_t i = start;
#if defined(__SSE2__)
    // Thirty-two bytes at a time, reading the four after them too: the "<" bytes that start "<td>", "</td>" and
    // "<tr " are told apart by comparing shifted loads, without a branch per mark.
    constexpr std::size_t kAfter = 4;
    struct HalfMarks {
        unsigned less, open, close, row;
    };
    const auto classify = [](const char* p) {
        const auto load = [p](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
        const auto equal = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const auto bitsOf = [](__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); };
        const __m128i less = equal(load(0), '<');
        const __m128i second = load(1);
        const __m128i third = load(2);
        const __m128i fourth = load(3);
        const __m128i lessT = _mm_and_si128(less, equal(second, 't'));
        const __m128i closeStart = _mm_and_si128(less, _mm_and_si128(equal(second, '/'), equal(third, 't')));
        return HalfMarks{
            bitsOf(less),
            bitsOf(_mm_and_si128(lessT, _mm_and_si128(equal(third, 'd'), equal(fourth, '>')))),
            bitsOf(_mm_and_si128(closeStart, _mm_and_si128(equal(fourth, 'd'), equal(load(4), '>')))),
            bitsOf(_mm_and_si128(lessT, _mm_and_si128(equal(third, 'r'), equal(fourth, ' ')))),
        };
    };
    const auto appendBits = [start, &i](Offsets& to, std::uint32_t bits) {
        if (bits == 0) return;
        to.makeRoom(32);
        for (; bits != 0; bits &= bits - 1) to.append(i + static_cast<std::size_t>(std::countr_zero(bits)) - start);
    };
    for (; size - i >= 32 + kAfter; i += 32) {
        if (size - i > kPrefetchDistance) __builtin_prefetch(data + i + kPrefetchDistance);
        const HalfMarks low = classify(data + i);
        const HalfMarks high = classify(data + i + 16);
        const std::uint32_t lessBits = low.less | high.less << 16;
        if (lessBits == 0) continue;
        const std::uint32_t openBits = low.open | high.open << 16;
        const std::uint32_t closeBits = low.close | high.close << 16;
        std::uint32_t rowBits = low.row | high.row << 16;
        // A "<tr " at start is the one that began this row: an ordinary "<" here.
        if (i == start) rowBits &= ~1U;
        std::uint32_t inRow = ~0U;
        if (rowBits != 0) inRow = (1U << std::countr_zero(rowBits)) - 1;
        appendBits(marks.opens, openBits & inRow);
        appendBits(marks.closes, closeBits & inRow);
        appendBits(marks.others, lessBits & ~(openBits | closeBits | rowBits) & inRow);
        if (rowBits != 0) return i + static_cast<std::size_t>(std::countr_zero(rowBits));
    }
#endif
    for (; size - i >= kBlock; i += kBlock) {
        if (size - i > kPrefetchDistance) __builtin_prefetch(data + i + kPrefetchDistance);
        for (auto mask = MatchMask<'<'>(data + i); mask != 0; mask &= mask - 1) {
            const std::size_t at = i + MaskOffset(mask);
            if (endsRow(at)) return at;
        }
    }
    for (; i < size; ++i)
        if (data[i] == '<' && endsRow(i)) return i;
    return std::string_view::npos;
}

// The first five cells of a row, from the row's marks: each from the first "<td>" at or after where the last
// one's "</td>" ended, 4 bytes on, up to the first "</td>" from there, by the one-based CopyRange arithmetic.
void TakeCells(std::string_view row, const CellMarks& marks, Cell (&cells)[5]) noexcept {
    const Offsets& opens = marks.opens;
    const Offsets& closes = marks.closes;
    const Offsets& others = marks.others;
    // The usual row: its first five "<td>" and "</td>" alternate, and no sixth "<td>" comes before the fifth
    // "</td>", so that each cell lies between the two marks of the same rank and holds a "<" only where another
    // tag lies inside it.
    bool alternate = opens.size() >= 5 && closes.size() >= 5;
    for (std::size_t k = 0; alternate && k < 5; ++k)
        alternate = opens[k] < closes[k] && (k + 1 == opens.size() || closes[k] < opens[k + 1]);
    std::size_t other = 0;
    if (alternate) {
        for (std::size_t k = 0; k < 5; ++k) {
            const std::size_t from = opens[k] + 4;
            cells[k].text = row.substr(from, closes[k] - from);
            while (other < others.size() && others[other] < from) ++other;
            cells[k].hasLess = other < others.size() && others[other] < closes[k];
        }
        return;
    }

    // Any other row. Indexes of the first mark of each kind at or after a position; cells start further on each
    // time, so the indexes only move forwards.
    std::size_t open = 0;
    std::size_t close = 0;
    const auto skipBelow = [](const Offsets& offsets, std::size_t& index, std::size_t position) {
        while (index < offsets.size() && offsets[index] < position) ++index;
    };
    std::size_t offset = 0;
    for (Cell& cell : cells) {
        skipBelow(opens, open, offset);
        skipBelow(closes, close, offset);
        const std::string_view rest = row.substr(offset);
        const long long p = open < opens.size() ? static_cast<long long>(opens[open] - offset) + 1 : 0;
        const long long q = close < closes.size() ? static_cast<long long>(closes[close] - offset) + 1 : 0;
        cell.text = CopyRange(rest, p + 4, q - 1);
        cell.hasLess = false;
        if (!cell.text.empty()) {
            const auto from = static_cast<std::size_t>(cell.text.data() - row.data());
            const std::size_t to = from + cell.text.size();
            std::size_t nextOpen = open;
            std::size_t nextClose = close;
            skipBelow(opens, nextOpen, from);
            skipBelow(closes, nextClose, from);
            skipBelow(others, other, from);
            const auto below = [to](const Offsets& offsets, std::size_t index) {
                return index < offsets.size() && offsets[index] < to;
            };
            cell.hasLess = below(opens, nextOpen) || below(closes, nextClose) || below(others, other);
        }
        offset += std::min(static_cast<std::size_t>(q + 4), rest.size());
    }
}

// The integer rule on the text of a cell that holds tags, stripped of them.
[[gnu::noinline]] std::optional<StatNumber> NumberOfTaggedCell(std::string_view cell) {
    std::string stripped;
    AppendStripped(stripped, cell);
    const std::optional<std::int32_t> value = text::ParseInt32(stripped);
    if (!value) return std::nullopt;
    return StatNumber{*value, {}};
}

// The integer rule on a cell's text with its tags stripped. Most number cells hold no tag and are read in place,
// and most are already the decimal text the table keeps.
inline std::optional<StatNumber> NumberOfCell(const Cell& cell) {
    if (cell.hasLess) return NumberOfTaggedCell(cell.text);
    bool isDecimalText = false;
    const std::optional<std::int32_t> value = text::ParseInt32(cell.text, isDecimalText);
    if (!value) return std::nullopt;
    return StatNumber{*value, isDecimalText ? cell.text : std::string_view()};
}

} // namespace

struct RowReader::Scratch {
    CellMarks marks;
    std::string name;
    std::string guild;
};

RowReader::RowReader() : m_scratch(std::make_unique<Scratch>()) {}

RowReader::~RowReader() = default;

std::size_t RowReader::read(PlayerTable& stats, std::string_view line, bool lineEnded, bool& marked) {
    Scratch& scratch = *m_scratch;
    std::size_t start = 0;
    for (;;) {
        // A row ends with the "<" of the next "<tr "; the search starts at the row's second byte.
        const std::size_t mark = ScanRow(line, start, scratch.marks);
        std::string_view row;
        if (mark == std::string_view::npos) {
            if (!lineEnded) return start;
            row = line.substr(start);
            start = line.size();
        } else {
            marked = true;
            row = line.substr(start, mark + 1 - start);
            start = mark + 1;
        }
        Cell cells[5];
        TakeCells(row, scratch.marks, cells);
        if (const auto karma = NumberOfCell(cells[1]))
            if (const auto kills = NumberOfCell(cells[2]))
                if (const auto fame = NumberOfCell(cells[3])) {
                    const std::string_view nameText = Stripped(cells[0].text, cells[0].hasLess, scratch.name);
                    std::string_view guildText = Stripped(cells[4].text, cells[4].hasLess, scratch.guild);
                    if (guildText == kNoGuild) guildText = {};
                    AddPlayer(stats, nameText, *karma, *kills, *fame, guildText);
                }
        if (mark == std::string_view::npos) return start;
    }
}

} // namespace varkon::players
