// SPDX-License-Identifier: MIT
#include "core/text/codepage1251.h"

#include "core/text/utf8_text.h"

#include <array>

namespace varkon::text {
namespace {

// Code points of the bytes $80-$BF; $00-$7F are ASCII and $C0-$FF are U+0410-U+044F.
// Eight code points a line, as the code page table reads.
// clang-format off
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
// clang-format on

constexpr std::array<unsigned char, 256> MakeLowerTable() {
    // Starts as the identity, so a byte that no later step touches maps to itself; the steps after
    // it overwrite only the entries of capitals.
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
    // The 32 capitals of this run lie exactly 32 below their small letters: 0xC0 (U+0410) goes to
    // 0xE0 (U+0430), 0xDF to 0xFF.
    for (int c = 0xC0; c <= 0xDF; ++c) table[c] = static_cast<unsigned char>(c + 32);
    // The remaining capitals sit outside the two runs at no fixed distance from their small
    // letters (0x80 to 0x90 is 16, 0x81 to 0x83 is 2), so each is listed as {capital, small}.
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
        {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    for (const auto& pair : pairs) table[pair[0]] = pair[1];
    return table;
}

// Built at compile time; with 256 entries, an unsigned char index can never leave it.
constexpr std::array<unsigned char, 256> kLower = MakeLowerTable();

// Stands for a malformed UTF-8 sequence: no code point has this value.
constexpr char32_t kMalformed = 0x110000;

// Reads one UTF-8 sequence at pos; returns kMalformed for a malformed one and advances past it.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    // The caller guarantees pos < s.size(). At least this one byte is consumed whatever follows,
    // so loops over a text always end.
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        // min is the smallest code point that needs this many bytes; the check at the end uses it
        // to refuse overlong forms, such as C0 AF, which would give 0x2F.
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else
        return kMalformed;
    // A byte that does not continue the sequence is left unread and becomes the next lead: E2 41
    // yields kMalformed and then 'A', so a broken sequence does not swallow the character after
    // it.
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size()) return kMalformed;
        const auto next = static_cast<unsigned char>(s[pos]);
        if ((next & 0xC0) != 0x80) return kMalformed;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    // Well-formed bits can still spell an overlong form, a value past U+10FFFF or a surrogate,
    // none of which is valid UTF-8. All bytes of the sequence are already consumed here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
    return cp;
}

} // namespace

unsigned char LowerByte1251(unsigned char byte) noexcept {
    return kLower[byte];
}

std::string LowerCase1251(std::string_view text) {
    // The string gets its full length first because LowerCase1251To writes by index and does not
    // append.
    std::string out(text.size(), '\0');
    LowerCase1251To(text, out.data());
    return out;
}

void LowerCase1251To(std::string_view text, char* out) noexcept {
    // Each byte is read before the same position is written and no other position is looked at,
    // which is what lets out be text's own buffer. The cast to unsigned char keeps bytes from 0x80
    // up from becoming negative indexes.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(kLower[static_cast<unsigned char>(text[i])]);
}

char32_t CodePointOf1251(unsigned char byte) noexcept {
    if (byte < 0x80) return byte;
    // The letters are contiguous in both sets, so an offset is enough: 0xFF gives 0x0410 + 0x3F =
    // U+044F.
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kHighHalf[byte - 0x80];
}

unsigned char ByteOf1251(char32_t codePoint) noexcept {
    if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
    if (codePoint >= 0x0410 && codePoint <= 0x044F) return static_cast<unsigned char>(0xC0 + (codePoint - 0x0410));
    // Inverts kHighHalf by search: U+20AC stands at index 8 and so gives 0x88. kMalformed matches
    // no entry and ends as '?'.
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Only an estimate: a byte from the upper half takes two or three bytes in UTF-8, and the
    // string grows when the guess is too small.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) AppendUtf8(out, CodePointOf1251(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    // Each step consumes at least one byte and appends exactly one, so the result never outgrows
    // this reservation.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) out.push_back(static_cast<char>(ByteOf1251(NextCodePoint(utf8, pos))));
    return out;
}

Cp1251Encoding EncodeCp1251Exactly(std::string_view utf8) {
    Cp1251Encoding encoding;
    encoding.bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, pos);
        // Returns at once, whatever was found before, while an unrepresentable character only sets
        // the result and lets the loop go on; that is how a malformed sequence further along still
        // takes precedence.
        if (cp == kMalformed) return {Cp1251Encoding::Result::MalformedUtf8, {}};
        const unsigned char byte = ByteOf1251(cp);
        // ByteOf1251 answers '?' both for a real question mark and for a missing character; only
        // comparing with the code point tells them apart.
        if (byte == '?' && cp != U'?') encoding.result = Cp1251Encoding::Result::Unrepresentable;
        encoding.bytes.push_back(static_cast<char>(byte));
    }
    if (encoding.result != Cp1251Encoding::Result::Exact) encoding.bytes.clear();
    return encoding;
}

} // namespace varkon::text
