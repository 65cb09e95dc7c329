// SPDX-License-Identifier: MIT
#include "core/text/codepage1251.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::text;
using namespace std::string_view_literals;

// Capital -> small pairs of the code page outside A-Z and $C0-$DF.
constexpr unsigned char kCyrillicPairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
    {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

// One byte and the byte it must become. The name ends up as the last part of the test's name, so
// it has to be unique within the table and made of letters, digits or underscores, or GoogleTest
// refuses the suite.
struct LowerCase {
    const char* name;
    unsigned char byte;
    unsigned char expected;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter. Without it a
// case would be shown as raw bytes, among them the address held in name, which can differ from run
// to run.
void PrintTo(const LowerCase& c, std::ostream* os) {
    *os << c.name;
}

class LowerByte : public testing::TestWithParam<LowerCase> {};

TEST_P(LowerByte, MapsAsTheCodePageDoes) {
    const LowerCase& c = GetParam();
    EXPECT_EQ(LowerByte1251(c.byte), c.expected);
    // Building the text from a count and a character keeps the Nul case at length 1; made from a
    // plain literal it would end at the zero byte and be empty.
    EXPECT_EQ(LowerCase1251(std::string(1, static_cast<char>(c.byte))), std::string(1, static_cast<char>(c.expected)));
}

// Letters outside A-Z and $C0-$DF have no common distance to their small forms: $80 rises by $10,
// $81 by 2, $A3 by $19 and $B2 by 1. Among the bytes that stay, '@' ($40), '[' ($5B), '`' ($60)
// and '{' ($7B) border the Latin letters and would show a range that reaches one byte too far.
const LowerCase kLowerCases[] = {
    {"LatinA", 'A', 'a'},
    {"LatinZ", 'Z', 'z'},
    {"LatinM", 'M', 'm'},
    {"CyrillicA", 0xC0, 0xE0},
    {"CyrillicYa", 0xDF, 0xFF},
    {"CyrillicZhe", 0xC6, 0xE6},
    {"Yo", 0xA8, 0xB8},
    {"Dje", 0x80, 0x90},
    {"Gje", 0x81, 0x83},
    {"Lje", 0x8A, 0x9A},
    {"Nje", 0x8C, 0x9C},
    {"Kje", 0x8D, 0x9D},
    {"Tshe", 0x8E, 0x9E},
    {"Dzhe", 0x8F, 0x9F},
    {"ShortU", 0xA1, 0xA2},
    {"Je", 0xA3, 0xBC},
    {"GheUpturn", 0xA5, 0xB4},
    {"UkrainianIe", 0xAA, 0xBA},
    {"Yi", 0xAF, 0xBF},
    {"ByelorussianI", 0xB2, 0xB3},
    {"Dze", 0xBD, 0xBE},
    // Bytes that stay.
    {"SmallLatin", 'q', 'q'},
    {"Digit", '7', '7'},
    {"Nul", 0x00, 0x00},
    {"AtSign", '@', '@'},
    {"OpenBracket", '[', '['},
    {"Backtick", '`', '`'},
    {"OpenBrace", '{', '{'},
    {"Delete", 0x7F, 0x7F},
    {"SmallCyrillicA", 0xE0, 0xE0},
    {"SmallYa", 0xFF, 0xFF},
    {"SmallYo", 0xB8, 0xB8},
    {"SmallDje", 0x90, 0x90},
    {"Undefined98", 0x98, 0x98},
    {"NoBreakSpace", 0xA0, 0xA0},
    {"Numero", 0xB9, 0xB9},
    {"Euro", 0x88, 0x88},
    {"Section", 0xA7, 0xA7},
    {"Copyright", 0xA9, 0xA9},
    {"Micro", 0xB5, 0xB5},
    {"SmallGheUpturn", 0xB4, 0xB4},
    {"LowQuote", 0x82, 0x82},
    {"Ellipsis", 0x85, 0x85},
};

INSTANTIATE_TEST_SUITE_P(Bytes, LowerByte, testing::ValuesIn(kLowerCases),
                         [](const testing::TestParamInfo<LowerCase>& info) { return std::string(info.param.name); });

// The whole byte range: the three capital ranges change, every other byte stays.
TEST(LowerByte1251Table, ChangesExactlyTheCapitals) {
    std::array<int, 256> expected{};
    // Each byte first maps to itself; the steps below then overwrite 26 Latin, 32 Cyrillic and 15
    // paired capitals, 73 entries together. The counter is an int because an unsigned char cannot
    // reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) expected[b] = b;
    for (int b = 'A'; b <= 'Z'; ++b) expected[b] = b + 0x20;
    // $C0 gives $E0 and $DF gives $FF, so the sum still fits a byte.
    for (int b = 0xC0; b <= 0xDF; ++b) expected[b] = b + 0x20;
    for (const auto& pair : kCyrillicPairs) expected[pair[0]] = pair[1];
    for (int b = 0; b < 256; ++b) {
        const unsigned char lower = LowerByte1251(static_cast<unsigned char>(b));
        EXPECT_EQ(lower, expected[b]) << "byte " << b;
        // A small letter must not count as the capital of another pair: $A1 gives $A2, and $A2 has
        // to stay $A2.
        EXPECT_EQ(LowerByte1251(lower), lower) << "lower-casing twice changes byte " << b;
    }
}

struct LowerTextCase {
    const char* name;
    std::string_view text;
    std::string_view expected;
};

void PrintTo(const LowerTextCase& c, std::ostream* os) {
    *os << c.name;
}

class LowerText : public testing::TestWithParam<LowerTextCase> {};

TEST_P(LowerText, LowersEveryByteAndKeepsTheLength) {
    const LowerTextCase& c = GetParam();
    const std::string lower = LowerCase1251(c.text);
    // Measured against the input rather than the expected text, so a table entry whose two sides
    // differ in length fails here as well.
    EXPECT_EQ(lower.size(), c.text.size());
    EXPECT_EQ(lower, c.expected);
}

// In CyrillicYolka $A8 rises by $10 to $B8 while the other three bytes rise by $20. NulInside
// needs the sv suffix: a plain literal would end at the zero byte and test just "A".
const LowerTextCase kLowerTexts[] = {
    {"Empty", "", ""},
    {"Latin", "ARTHUR Mark", "arthur mark"},
    {"CyrillicYolka", "\xA8\xCB\xCA\xC0", "\xB8\xEB\xEA\xE0"},
    {"MixedScripts", "Bob \xC8\xE2\xE0\xED \x80", "bob \xE8\xE2\xE0\xED \x90"},
    {"NulInside", "A\0B"sv, "a\0b"sv},
    {"MarkupStays", "<TD>&NBSP;</TD>", "<td>&nbsp;</td>"},
};

INSTANTIATE_TEST_SUITE_P(Texts, LowerText, testing::ValuesIn(kLowerTexts),
                         [](const testing::TestParamInfo<LowerTextCase>& info) {
                             return std::string(info.param.name);
                         });

// One line of tests/data/cp1251_index.txt: byte, code point and its UTF-8 form, taken from the platform codec.
struct IndexEntry {
    unsigned char byte;
    char32_t codePoint;
    std::string utf8;
};

// Entries keep the order of the file. If the file cannot be opened, the first getline fails and
// the result is empty, which the caller's count of 256 then reports.
std::vector<IndexEntry> ReadIndex() {
    std::ifstream in(VARKON_TEST_DATA_DIR "/cp1251_index.txt");
    std::vector<IndexEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byteHex, cpHex, utf8Hex;
        fields >> byteHex >> cpHex >> utf8Hex;
        // stoul throws when a field is missing or does not start with a hexadecimal number, so
        // such a line stops the test instead of passing as byte 0.
        IndexEntry entry{static_cast<unsigned char>(std::stoul(byteHex, nullptr, 16)),
                         static_cast<char32_t>(std::stoul(cpHex, nullptr, 16)),
                         {}};
        // Two hex digits make one byte: D081 gives $D0 at i = 0 and $81 at i = 2. Adding 1 to i,
        // instead of taking 1 from the size, keeps the bound right for an empty field, where the
        // unsigned size would wrap round.
        for (std::size_t i = 0; i + 1 < utf8Hex.size(); i += 2)
            entry.utf8.push_back(static_cast<char>(std::stoul(utf8Hex.substr(i, 2), nullptr, 16)));
        entries.push_back(entry);
    }
    return entries;
}

TEST(Cp1251Index, EveryByteDecodesAndEncodesBack) {
    const std::vector<IndexEntry> index = ReadIndex();
    ASSERT_EQ(index.size(), 256u);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const IndexEntry& e = index[i];
        // With 256 entries, finding byte i at place i proves that no byte is absent or doubled.
        // The check is fatal because the messages below name i as the byte.
        ASSERT_EQ(e.byte, i);
        const std::string byte(1, static_cast<char>(e.byte));
        EXPECT_EQ(CodePointOf1251(e.byte), e.codePoint) << "byte " << i;
        EXPECT_EQ(ByteOf1251(e.codePoint), e.byte) << "byte " << i;
        EXPECT_EQ(Cp1251ToUtf8(byte), e.utf8) << "byte " << i;
        EXPECT_EQ(Utf8ToCp1251(e.utf8), byte) << "byte " << i;
    }
}

// Converting the bytes as one text puts UTF-8 forms of different lengths side by side, so the
// decoder must find each boundary. It also needs 256 distinct code points, since two bytes sharing
// one could not both come back.
TEST(Cp1251Index, WholeRangeRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

struct EncodeCase {
    const char* name;
    std::string_view utf8;
    std::string_view expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeUtf8 : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUtf8, GivesCodePageBytesOrQuestionMarks) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.expected);
}

// A valid character outside the code page costs one question mark, whatever its length. So does a
// truncated, overlong, surrogate or too large sequence: $ED $A0 $80 gives a single mark. $F8
// begins no sequence, so its five bytes give five marks. A lead byte must not swallow what
// follows: $D0 and 'A' give "?A". Some literals are split because a hex escape takes in every hex
// digit after it, and "\x80b" would be read as one number.
const EncodeCase kEncodeCases[] = {
    {"Empty", "", ""},
    {"Ascii", "Knights 42", "Knights 42"},
    {"Nul", "a\0b"sv, "a\0b"sv},
    {"Cyrillic", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xA8\xEB\xEA\xE0"}, // Ёлка
    {"SmallYo", "\xD1\x91", "\xB8"},
    {"Euro", "\xE2\x82\xAC", "\x88"},
    {"Numero", "\xE2\x84\x96", "\xB9"},
    {"NoBreakSpace", "\xC2\xA0", "\xA0"},
    {"C1Control98", "\xC2\x98", "\x98"},
    {"C1Control99", "\xC2\x99", "?"},
    {"C1Control80", "\xC2\x80", "?"},
    {"LatinEAcute", "caf\xC3\xA9", "caf?"},
    {"Han", "\xE4\xB8\xAD", "?"},
    {"Emoji",
     "a\xF0\x9F\x98\x80"
     "b",
     "a?b"},
    {"ReplacementCharacter", "\xEF\xBF\xBD", "?"},
    {"LoneContinuation",
     "a\x80"
     "b",
     "a?b"},
    {"InvalidLeadFF", "\xFF", "?"},
    {"InvalidLeadF8", "\xF8\x88\x80\x80\x80", "?????"},
    {"TruncatedAtEnd", "ab\xD0", "ab?"},
    {"TruncatedThreeByte", "\xE2\x82", "?"},
    {"LeadThenAscii",
     "\xD0"
     "A",
     "?A"},
    {"Overlong",
     "a\xC0\x80"
     "b",
     "a?b"},
    {"Surrogate", "\xED\xA0\x80", "?"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "?"},
};

INSTANTIATE_TEST_SUITE_P(Texts, EncodeUtf8, testing::ValuesIn(kEncodeCases),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

using Result = varkon::text::Cp1251Encoding::Result;

struct ExactCase {
    const char* name;
    std::string_view utf8;
    Result result;
    std::string_view bytes; // when Exact
};

void PrintTo(const ExactCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeExactly : public testing::TestWithParam<ExactCase> {};

TEST_P(EncodeExactly, GivesBytesOrSaysWhyNot) {
    const ExactCase& c = GetParam();
    const varkon::text::Cp1251Encoding encoding = varkon::text::EncodeCp1251Exactly(c.utf8);
    EXPECT_EQ(encoding.result, c.result);
    // A refusal must leave no bytes behind. CyrillicThenHan would otherwise return $A8 $E6, the
    // part converted before the character that does not fit.
    EXPECT_EQ(encoding.bytes, c.result == Result::Exact ? c.bytes : std::string_view());
}

// QuestionMarkItself has to be Exact, so a lossy conversion searched for '?' could not replace
// this function. MalformedAfterUnrepresentable expects MalformedUtf8 although the unfit character
// comes first: the reading must go on to the end of the text before it may answer Unrepresentable.
const ExactCase kExactCases[] = {
    {"Empty", "", Result::Exact, ""},
    {"Ascii", "Knights 42", Result::Exact, "Knights 42"},
    {"QuestionMarkItself", "a?", Result::Exact, "a?"},
    {"Nul", "a\0b"sv, Result::Exact, "a\0b"sv},
    {"Cyrillic", "\xD0\x81\xD0\xB6 \xD1\x91", Result::Exact, "\xA8\xE6 \xB8"}, // Ёж ё
    {"C1Control98", "\xC2\x98", Result::Exact, "\x98"},
    {"Euro", "\xE2\x82\xAC", Result::Exact, "\x88"},
    {"Han", "\xE6\xBC\xA2", Result::Unrepresentable, ""},
    {"CyrillicThenHan", "\xD0\x81\xD0\xB6\xE6\xBC\xA2", Result::Unrepresentable, ""},
    {"C1Control99", "\xC2\x99", Result::Unrepresentable, ""},
    {"LatinEAcute", "caf\xC3\xA9", Result::Unrepresentable, ""},
    {"Emoji", "\xF0\x9F\x98\x80", Result::Unrepresentable, ""},
    {"ReplacementCharacterIsValidText", "\xEF\xBF\xBD", Result::Unrepresentable, ""},
    {"InvalidLeadFF", "\xFF", Result::MalformedUtf8, ""},
    {"LoneContinuation", "a\x80", Result::MalformedUtf8, ""},
    {"TruncatedAtEnd", "ab\xD0", Result::MalformedUtf8, ""},
    {"LeadThenAscii",
     "\xD0"
     "A",
     Result::MalformedUtf8, ""},
    {"Overlong", "\xC0\xAF", Result::MalformedUtf8, ""},
    {"Surrogate", "\xED\xA0\x80", Result::MalformedUtf8, ""},
    {"BeyondUnicode", "\xF4\x90\x80\x80", Result::MalformedUtf8, ""},
    {"MalformedAfterUnrepresentable", "\xE6\xBC\xA2\xFF", Result::MalformedUtf8, ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, EncodeExactly, testing::ValuesIn(kExactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

TEST(ByteOf1251, UnmappableCodePointsGiveQuestionMark) {
    // U+0098 is left out between its neighbours because byte $98 maps to it. U+0400, U+0450 and
    // U+045D are Cyrillic yet have no byte, and 0x110000 lies one past the last Unicode code
    // point. The message casts to unsigned since C++20 does not let a char32_t be written to a
    // char stream.
    for (const char32_t cp : {char32_t{0x80}, char32_t{0x97}, char32_t{0x99}, char32_t{0x9F}, char32_t{0xA1},
                              char32_t{0xE9}, char32_t{0x0400}, char32_t{0x0450}, char32_t{0x045D}, char32_t{0x2015},
                              char32_t{0xFFFD}, char32_t{0x1F600}, char32_t{0x110000}})
        EXPECT_EQ(ByteOf1251(cp), '?') << "code point " << static_cast<unsigned>(cp);
}

} // namespace
