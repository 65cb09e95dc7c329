// SPDX-License-Identifier: MIT
#include "cli/table_output.h"

#include "text/codepage1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>

#include <string>
#include <vector>

namespace {

using varkon::players::PlayerTable;

struct FieldCase {
    const char* name;
    std::string cp1251;
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    return out << c.name;
}

class FieldEscapeTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldEscapeTest, Tsv) {
    EXPECT_EQ(varkon::cli::TsvField(GetParam().cp1251), GetParam().tsv);
}

TEST_P(FieldEscapeTest, Json) {
    EXPECT_EQ(varkon::cli::JsonString(GetParam().cp1251), GetParam().json);
}

const FieldCase kFieldCases[] = {
    {"Empty", "", "", "\"\""},
    {"PlainLatin", "Bob", "Bob", "\"Bob\""},
    {"Backslash", "a\\b", "a\\\\b", "\"a\\\\b\""},
    {"Tab", "a\tb", "a\\tb", "\"a\\tb\""},
    {"LineFeed", "a\nb", "a\\nb", "\"a\\nb\""},
    {"CarriageReturn", "a\rb", "a\\rb", "\"a\\rb\""},
    {"AllFourTogether", "\\\t\n\r", "\\\\\\t\\n\\r", "\"\\\\\\t\\n\\r\""},
    {"Quote", "say \"hi\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
    {"BackspaceAndFormFeed", "\b\f", "\\x08\\x0c", "\"\\b\\f\""},
    {"OtherControlBytes", std::string("\x00\x01\x1f", 3), "\\x00\\x01\\x1f", "\"\\u0000\\u0001\\u001f\""},
    {"Delete", "\x7f", "\\x7f", "\"\x7f\""},
    {"TerminalColourAndTitle", "\x1b[31mRED \x1b]0;pwned\x07", "\\x1b[31mRED \\x1b]0;pwned\\x07",
     "\"\\u001b[31mRED \\u001b]0;pwned\\u0007\""},
    {"BackslashBeforeX", "\\x1b", "\\\\x1b", "\"\\\\x1b\""},
    {"CyrillicDecoded", "\xC8\xEC\xFF \xA8\xB8", "\xD0\x98\xD0\xBC\xD1\x8F \xD0\x81\xD1\x91",
     "\"\xD0\x98\xD0\xBC\xD1\x8F \xD0\x81\xD1\x91\""},
    {"HighHalfDecoded", "\x88\x98\xB9", "\xE2\x82\xAC\\x98\xE2\x84\x96", "\"\xE2\x82\xAC\xC2\x98\xE2\x84\x96\""},
    {"NonControlNeighbours", "\x97\x99\xA0", "\xE2\x80\x94\xE2\x84\xA2\xC2\xA0",
     "\"\xE2\x80\x94\xE2\x84\xA2\xC2\xA0\""},
    {"EntityStaysText", "&nbsp;", "&nbsp;", "\"&nbsp;\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FieldEscapeTest, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Undoes the TSV escapes: \\, \t, \n, \r, and \xHH for the character U+00HH; nullopt for anything else after a backslash.
std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            const std::string_view digits = field.substr(i + 1, 2);
            if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                }))
                return std::nullopt;
            const auto code = static_cast<unsigned>(std::stoul(std::string(digits), nullptr, 16));
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// True for a byte of a control character in UTF-8 text: U+0000-U+001F, U+007F, or the $C2 lead of U+0080-U+009F.
bool StartsControl(std::string_view utf8, std::size_t i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    return byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
}

// Every byte alone and all bytes in one text: the field holds no control character and unescapes to the decoded text.
TEST(TsvField, EveryByteRoundTripsWithoutControlCharacters) {
    std::vector<std::pair<std::string, std::string>> texts; // name, Windows-1251 bytes
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        texts.emplace_back("byte " + std::to_string(byte), std::string(1, static_cast<char>(byte)));
        all += static_cast<char>(byte);
    }
    texts.emplace_back("all bytes", all);
    for (const auto& [name, cp1251] : texts) {
        const std::string field = varkon::cli::TsvField(cp1251);
        for (std::size_t i = 0; i < field.size(); ++i) EXPECT_FALSE(StartsControl(field, i)) << name << " at " << i;
        EXPECT_EQ(Unescape(field), varkon::text::Cp1251ToUtf8(cp1251)) << name;
    }
}

// The hex escape is for the control characters other than tab, LF and CR: those of ASCII and $98 (U+0098).
TEST(TsvField, HexEscapesExactlyTheControlCharacters) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string field = varkon::cli::TsvField(std::string(1, static_cast<char>(byte)));
        const bool control = byte < 0x20 || byte == 0x7F || byte == 0x98;
        const bool named = byte == '\t' || byte == '\n' || byte == '\r';
        EXPECT_EQ(field.starts_with("\\x"), control && !named) << "byte " << byte;
    }
}

PlayerTable SampleStats() {
    PlayerTable stats;
    varkon::players::AddPlayer(stats, "Bob", -12, 3, 1500, "");
    varkon::players::AddPlayer(stats, "\xC0\xED\xFF\t1", 2147483647, 0, -2147483647 - 1, "K\\n");
    return stats;
}

struct TableCase {
    const char* name;
    std::vector<std::uint32_t> rows;
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) {
    return out << c.name;
}

class TableTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableTest, Tsv) {
    EXPECT_EQ(varkon::cli::TsvTable(SampleStats(), GetParam().rows), GetParam().tsv);
}

TEST_P(TableTest, Json) {
    EXPECT_EQ(varkon::cli::JsonTable(SampleStats(), GetParam().rows), GetParam().json);
}

const TableCase kTableCases[] = {
    {"NoRows", {}, "name\tkarma\tkills\tfame\tguild\n", "[]\n"},
    {"PageOrder",
     {0, 1},
     "name\tkarma\tkills\tfame\tguild\n"
     "Bob\t-12\t3\t1500\t\n"
     "\xD0\x90\xD0\xBD\xD1\x8F\\t1\t2147483647\t0\t-2147483648\tK\\\\n\n",
     "[\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"},\n"
     "{\"name\": \"\xD0\x90\xD0\xBD\xD1\x8F\\t1\", \"karma\": 2147483647, \"kills\": 0, \"fame\": -2147483648, "
     "\"guild\": \"K\\\\n\"}\n"
     "]\n"},
    {"GivenOrderAndRepeats",
     {1, 0, 0},
     "name\tkarma\tkills\tfame\tguild\n"
     "\xD0\x90\xD0\xBD\xD1\x8F\\t1\t2147483647\t0\t-2147483648\tK\\\\n\n"
     "Bob\t-12\t3\t1500\t\n"
     "Bob\t-12\t3\t1500\t\n",
     "[\n"
     "{\"name\": \"\xD0\x90\xD0\xBD\xD1\x8F\\t1\", \"karma\": 2147483647, \"kills\": 0, \"fame\": -2147483648, "
     "\"guild\": \"K\\\\n\"},\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"},\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"}\n"
     "]\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableTest, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtcTimeText, IsIso8601ToTheSecondWithZ) {
    const std::pair<std::time_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {951782400, "2000-02-29T00:00:00Z"},  {951868799, "2000-02-29T23:59:59Z"},
        {2147483647, "2038-01-19T03:14:07Z"}, {4102444800, "2100-01-01T00:00:00Z"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(varkon::cli::UtcTimeText(time), text) << time;
}

struct WatchLineCase {
    const char* name;
    varkon::cli::WatchEvent event;
    std::uint32_t row; // of SampleStats
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const WatchLineCase& c) {
    return out << c.name;
}

class WatchLineTest : public testing::TestWithParam<WatchLineCase> {};

TEST_P(WatchLineTest, Tsv) {
    const PlayerTable stats = SampleStats();
    const varkon::cli::WatchLine line{GetParam().event, stats[GetParam().row]};
    EXPECT_EQ(varkon::cli::WatchTsvLine("2026-12-15T07:05:09Z", line), GetParam().tsv);
}

TEST_P(WatchLineTest, Json) {
    const PlayerTable stats = SampleStats();
    const varkon::cli::WatchLine line{GetParam().event, stats[GetParam().row]};
    EXPECT_EQ(varkon::cli::WatchJsonLine("2026-12-15T07:05:09Z", line), GetParam().json);
}

const WatchLineCase kWatchLineCases[] = {
    {"Online", varkon::cli::WatchEvent::Online, 0, "2026-12-15T07:05:09Z\tonline\tBob\t-12\t3\t1500\t\n",
     "{\"time\": \"2026-12-15T07:05:09Z\", \"event\": \"online\", \"name\": \"Bob\", \"karma\": -12, "
     "\"kills\": 3, \"fame\": 1500, \"guild\": \"\"}\n"},
    {"JoinedWithEscapes", varkon::cli::WatchEvent::Joined, 1,
     "2026-12-15T07:05:09Z\tjoined\t\xD0\x90\xD0\xBD\xD1\x8F\\t1\t2147483647\t0\t-2147483648\tK\\\\n\n",
     "{\"time\": \"2026-12-15T07:05:09Z\", \"event\": \"joined\", \"name\": \"\xD0\x90\xD0\xBD\xD1\x8F\\t1\", "
     "\"karma\": 2147483647, \"kills\": 0, \"fame\": -2147483648, \"guild\": \"K\\\\n\"}\n"},
    {"Left", varkon::cli::WatchEvent::Left, 0, "2026-12-15T07:05:09Z\tleft\tBob\t-12\t3\t1500\t\n",
     "{\"time\": \"2026-12-15T07:05:09Z\", \"event\": \"left\", \"name\": \"Bob\", \"karma\": -12, "
     "\"kills\": 3, \"fame\": 1500, \"guild\": \"\"}\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WatchLineTest, testing::ValuesIn(kWatchLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WatchTsvHeader, NamesTheSevenColumns) {
    EXPECT_EQ(varkon::cli::WatchTsvHeader(), "time\tevent\tname\tkarma\tkills\tfame\tguild\n");
}

} // namespace
