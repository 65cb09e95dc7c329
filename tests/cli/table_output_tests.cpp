// SPDX-License-Identifier: MIT
#include "cli/table_output.h"

#include "core/text/codepage1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>

#include <string>
#include <vector>

namespace {

using varkon::cli::OutputFormat;
using varkon::players::PlayerTable;
using namespace varkon::list;

// Checks the text that player tables, single fields, watch lines and UTC times are turned into,
// for both TSV and JSON. Player names and guilds go in as Windows-1251 bytes and are expected back
// as UTF-8, so a comparison covers decoding as well as escaping. Write() stands between the table
// tests and the writers: its callback joins the pieces it is handed and notes their sizes. The
// small tables are compared with literal text, while the long ones are compared with text that
// LongText builds on its own and are also checked for where their pieces break.
struct FieldCase {
    const char* name;
    std::string cp1251;
    std::string tsv;
    std::string json;
};

// GoogleTest prints a parameter through this operator. Without it the struct would be dumped as
// raw bytes, which say nothing to a reader and hold pointer values that can change between runs.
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

// A doubled backslash in these literals is one character of output: Tab expects a backslash and a
// t, not a tab byte. The two formats differ on purpose in some rows: a quote is escaped only in
// JSON, while 0x7F and 0x98 are hex-escaped in TSV but stand as plain characters in JSON.
// BackslashBeforeX keeps the typed text \x1b apart from an escaped ESC byte. OtherControlBytes
// gives its length, 3, because a string built from the bare literal would end at its first zero
// byte.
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

// The suffix of a test's name comes from the case. GoogleTest needs these names to be unique
// within the suite and made of letters, digits or underscores, so a new case must keep to that.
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
        // Steps onto the character after the backslash. A field that ends in a lone backslash has
        // none, and is refused before field[i] could read past the end.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            // Here i is at the x, so i + 1 is at most the field's size and substr cannot throw. It
            // may return fewer than two characters near the end, which is why the size is tested
            // next.
            const std::string_view digits = field.substr(i + 1, 2);
            // Only lower-case digits pass, so this also pins the case of the escapes: \x1f is
            // accepted and \x1F is not.
            if (digits.size() != 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                }))
                return std::nullopt;
            // The two digits were checked above, so stoul has a number to read and cannot throw.
            const auto code = static_cast<unsigned>(std::stoul(std::string(digits), nullptr, 16));
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else {
                // Codes from 0x80 up take two bytes in UTF-8. For \x98 the lead is 0xC0 | 2 = 0xC2
                // and the second byte is 0x80 | 0x18 = 0x98, giving C2 98 for U+0098.
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            // Moves from the x to the second digit; the loop's own increment then goes past it.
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
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for less than
    // 0x20, so Cyrillic text would count as control characters.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // The second byte decides: C2 98 is the control U+0098, but C2 A0 is the no-break space and is
    // let through. The size test keeps a C2 at the very end from reading beyond the text.
    return byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
}

// Every byte alone and all bytes in one text: the field holds no control character and unescapes to the decoded text.
TEST(TsvField, EveryByteRoundTripsWithoutControlCharacters) {
    std::vector<std::pair<std::string, std::string>> texts; // name, Windows-1251 bytes
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        // Built from a count and a character, so that byte 0 gives a string of length one rather
        // than an empty one.
        texts.emplace_back("byte " + std::to_string(byte), std::string(1, static_cast<char>(byte)));
        all += static_cast<char>(byte);
    }
    texts.emplace_back("all bytes", all);
    for (const auto& [name, cp1251] : texts) {
        const std::string field = varkon::cli::TsvField(cp1251);
        for (std::size_t i = 0; i < field.size(); ++i) EXPECT_FALSE(StartsControl(field, i)) << name << " at " << i;
        // Compares an optional with a string. A malformed escape makes Unescape return nullopt,
        // which equals no string, so it fails here too.
        EXPECT_EQ(Unescape(field), varkon::text::Cp1251ToUtf8(cp1251)) << name;
    }
}

// The hex escape is for the control characters other than tab, LF and CR: those of ASCII and $98 (U+0098).
TEST(TsvField, HexEscapesExactlyTheControlCharacters) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string field = varkon::cli::TsvField(std::string(1, static_cast<char>(byte)));
        const bool control = byte < 0x20 || byte == 0x7F || byte == 0x98;
        // Tab, LF and CR are control characters but have letters of their own: byte 9 gives \t, so
        // its field must not start with \x although control is true.
        const bool named = byte == '\t' || byte == '\n' || byte == '\r';
        EXPECT_EQ(field.starts_with("\\x"), control && !named) << "byte " << byte;
    }
}

// Row 0 is a plain player with an empty guild. Row 1 has a tab in its name, the greatest and least
// 32-bit values as karma and fame, and a guild of three characters: K, a backslash and n. The
// guild must come out with its backslash doubled, or it would read as a line feed. The least value
// is written as a subtraction because 2147483648 does not fit in an int. The expected texts below
// depend on this order.
PlayerTable SampleStats() {
    PlayerTable stats;
    varkon::players::AddPlayer(stats, "Bob", -12, 3, 1500, "");
    varkon::players::AddPlayer(stats, "\xC0\xED\xFF\t1", 2147483647, 0, -2147483647 - 1, "K\\n");
    return stats;
}

struct TableCase {
    const char* name;
    // Indices into SampleStats, in the order they are to be written; an index may occur more than
    // once.
    std::vector<std::uint32_t> rows;
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) {
    return out << c.name;
}

class TableTest : public testing::TestWithParam<TableCase> {};

// The pieces a table was handed on in, joined.
struct Written {
    std::string text;
    // The size of each callback call in turn; together they add up to the size of text.
    std::vector<std::size_t> pieceSizes;
};

// The table of rows as written: in the given order, or sorted by sortColumn when it is 0-4.
Written Write(const PlayerTable& stats, const std::vector<std::uint32_t>& rows, OutputFormat format,
              int sortColumn = -1) {
    Written written;
    const auto write = [&written](std::string_view piece) {
        // Appending copies the bytes, so nothing here depends on the piece's memory once the
        // callback has returned.
        written.text += piece;
        written.pieceSizes.push_back(piece.size());
        // Tells the writer to go on; returning false would end the table early.
        return true;
    };
    const bool ok = sortColumn < 0 ? varkon::cli::WriteTable(stats, rows, format, write)
                                   : varkon::cli::WriteSortedTable(stats, rows, sortColumn, format, write);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // What was written is still returned and compared by the caller.
    EXPECT_TRUE(ok);
    return written;
}

TEST_P(TableTest, Tsv) {
    EXPECT_EQ(Write(SampleStats(), GetParam().rows, OutputFormat::Tsv).text, GetParam().tsv);
}

TEST_P(TableTest, Json) {
    EXPECT_EQ(Write(SampleStats(), GetParam().rows, OutputFormat::Json).text, GetParam().json);
}
// With no rows TSV still has its header, while JSON is just an empty array on one line. Bob's
// empty guild leaves a tab right before the line feed, so a TSV line keeps its five fields. In
// JSON a comma follows each object but the last. GivenOrderAndRepeats shows that rows are neither
// sorted nor made unique.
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

// A table of many pieces' worth whose rows each have a line of their own, so that a lost, repeated or misplaced
// row or piece shows: player i is "Игрок<i>" with karma i, kills -i, fame 7 and guild "G".
constexpr int kLongPlayers = 20000;

// Players are added in the order of their numbers, so a row index and a player's number are the
// same. LongText and the expected orders below rely on that.
PlayerTable LongTable() {
    PlayerTable stats;
    for (int i = 0; i < kLongPlayers; ++i) {
        // Windows-1251, so that pieces also end beside two-byte characters.
        varkon::players::AddPlayer(stats, "\xC8\xE3\xF0\xEE\xEA" + std::to_string(i), i, -i, 7, "G");
    }
    return stats;
}

// The UTF-8 form of the name that LongTable stores as Windows-1251: the five letters take five
// bytes there and ten here.
std::string LongName(std::uint32_t i) {
    return "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA" + std::to_string(i);
}

// The long table's text for players in the given order, written out here field by field.
std::string LongText(const std::vector<std::uint32_t>& players, OutputFormat format) {
    if (format == OutputFormat::Tsv) {
        std::string tsv = "name\tkarma\tkills\tfame\tguild\n";
        // The number is widened to a signed 64-bit integer before it is negated. Negating the
        // unsigned value itself would wrap: 5 would become 4294967291 instead of -5.
        for (const std::uint32_t i : players)
            tsv += LongName(i) + "\t" + std::to_string(i) + "\t" + std::to_string(-std::int64_t{i}) + "\t7\tG\n";
        return tsv;
    }
    // The TSV branch needs no such case, since its loop simply adds nothing after the header. Here
    // the general path would put a line break between the brackets.
    if (players.empty()) return "[]\n";
    std::string json = "[\n";
    for (std::size_t k = 0; k < players.size(); ++k) {
        // k is the place in the output, which decides the comma, and i is the player shown there.
        const std::uint32_t i = players[k];
        json += "{\"name\": \"" + LongName(i) + "\", \"karma\": " + std::to_string(i) +
                ", \"kills\": " + std::to_string(-std::int64_t{i}) + ", \"fame\": 7, \"guild\": \"G\"}" +
                (k + 1 < players.size() ? ",\n" : "\n");
    }
    return json + "]\n";
}

// The upper end is left out: Players(1, 20000, 3) gives 1, 4, 7 and so on up to 19999. The step
// must not be 0, or the loop would not end.
std::vector<std::uint32_t> Players(std::uint32_t from, std::uint32_t to, std::uint32_t step = 1) {
    std::vector<std::uint32_t> players;
    for (std::uint32_t i = from; i < to; i += step) players.push_back(i);
    return players;
}

// Takes the list by value, so the caller's own list keeps its order.
std::vector<std::uint32_t> Reversed(std::vector<std::uint32_t> players) {
    std::reverse(players.begin(), players.end());
    return players;
}

// The texts are the same; else where they first differ, rather than the whole of two long texts.
void ExpectSameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    // With both ends given, the search stops at the end of the shorter text. If one text is the
    // start of the other, the place found is the shorter one's length.
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::size_t at = static_cast<std::size_t>(differ.first - actual.begin());
    // Shows up to 40 bytes before the difference: a difference at byte 1000 prints from 960, one
    // at byte 10 from 0. Without the test the unsigned subtraction would wrap. The start is never
    // beyond either text, so substr cannot throw.
    const std::size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << "texts of " << actual.size() << " and " << expected.size() << " bytes differ at byte " << at
                  << ":\n  written:  " << testing::PrintToString(actual.substr(from, 80))
                  << "\n  expected: " << testing::PrintToString(expected.substr(from, 80));
}

// Every piece ends with a whole line, and all but the last hold at least a piece's worth.
void ExpectWholeLinePieces(const Written& written) {
    // At least three pieces are needed for the checks to mean much; with a single piece the size
    // rule would not be tested at all. If the piece size is raised, kLongPlayers may have to grow
    // too. The filtered case has the fewest rows, 6667.
    ASSERT_GT(written.pieceSizes.size(), 2u);
    std::size_t end = 0;
    for (std::size_t k = 0; k < written.pieceSizes.size(); ++k) {
        // The running sum is the offset just past this piece in the joined text: sizes 10 and 12
        // put the last characters at 9 and 21.
        end += written.pieceSizes[k];
        // The last piece holds whatever is left and may be of any smaller size.
        if (k + 1 < written.pieceSizes.size()) {
            EXPECT_GE(written.pieceSizes[k], varkon::cli::kTablePieceBytes) << "piece " << k;
        }
        EXPECT_EQ(written.text[end - 1], '\n') << "piece " << k;
    }
}

struct LongCase {
    const char* name;
    std::vector<std::uint32_t> rows;
    int sortColumn;                   // -1: the rows' own order
    std::vector<std::uint32_t> shown; // the players of the expected output, in order
};

std::ostream& operator<<(std::ostream& out, const LongCase& c) {
    return out << c.name;
}

// The players of the long table in the order of their names' texts: "0", "1", "10", "100", ...
std::vector<std::uint32_t> ByNameText(std::vector<std::uint32_t> players) {
    // The names share the same leading letters, so comparing the digits as text orders the whole
    // names. As text "10" comes before "2", unlike the order of the numbers.
    std::stable_sort(players.begin(), players.end(),
                     [](std::uint32_t a, std::uint32_t b) { return std::to_string(a) < std::to_string(b); });
    return players;
}

// Karma is i, so greatest first means the players in reverse. Kills are -i, so greatest first
// begins with player 0; that case starts from the reversed rows, so a sort that did nothing would
// fail. Fame and guild are the same for all players, and those two cases show that ties stay as
// given, one from each starting order. The filtered case must give 19999, 19996 and so on down to
// 1, with no row that was not asked for.
const LongCase kLongCases[] = {
    {"PageOrder", Players(0, kLongPlayers), -1, Players(0, kLongPlayers)},
    {"GivenOrder", Reversed(Players(0, kLongPlayers)), -1, Reversed(Players(0, kLongPlayers))},
    {"ByKarmaGreatestFirst", Players(0, kLongPlayers), KarmaColumn, Reversed(Players(0, kLongPlayers))},
    {"ByKills", Reversed(Players(0, kLongPlayers)), KillsColumn, Players(0, kLongPlayers)},
    {"ByEqualFameKeepsTheGivenOrder", Reversed(Players(0, kLongPlayers)), FameColumn,
     Reversed(Players(0, kLongPlayers))},
    {"ByEqualGuildKeepsTheGivenOrder", Players(0, kLongPlayers), GuildColumn, Players(0, kLongPlayers)},
    {"ByName", Players(0, kLongPlayers), NameColumn, ByNameText(Players(0, kLongPlayers))},
    {"FilteredRowsByKarma", Players(1, kLongPlayers, 3), KarmaColumn, Reversed(Players(1, kLongPlayers, 3))},
};

class LongTableOutput : public testing::TestWithParam<LongCase> {};

TEST_P(LongTableOutput, TsvComesInWholeLinePiecesThatJoinToTheTable) {
    const LongCase& c = GetParam();
    const Written written = Write(LongTable(), c.rows, OutputFormat::Tsv, c.sortColumn);
    // A difference is reported without ending the test, so the piece breaks are still checked
    // after it.
    ExpectSameText(written.text, LongText(c.shown, OutputFormat::Tsv));
    ExpectWholeLinePieces(written);
}

TEST_P(LongTableOutput, JsonComesInWholeLinePiecesThatJoinToTheTable) {
    const LongCase& c = GetParam();
    const Written written = Write(LongTable(), c.rows, OutputFormat::Json, c.sortColumn);
    ExpectSameText(written.text, LongText(c.shown, OutputFormat::Json));
    // For JSON this also means that a comma stays in the same piece as its object, and that the
    // closing bracket's line is complete.
    ExpectWholeLinePieces(written);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongTableOutput, testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sorted table of no rows or of one is the same as an unsorted one.
TEST(SortedTableOutput, NoRowsAndOneRow) {
    const PlayerTable stats = LongTable();
    for (const OutputFormat format : {OutputFormat::Tsv, OutputFormat::Json}) {
        EXPECT_EQ(Write(stats, {}, format, NameColumn).text, LongText({}, format));
        // The braces make a list with the single row 42, not a list of 42 rows. That row is the
        // player with karma 42 and kills -42.
        EXPECT_EQ(Write(stats, {42}, format, KarmaColumn).text, LongText({42}, format));
    }
}

TEST(TableOutput, AFailedWriteEndsTheTable) {
    const PlayerTable stats = LongTable();
    const std::vector<std::uint32_t> rows = Players(0, kLongPlayers);
    for (const OutputFormat format : {OutputFormat::Tsv, OutputFormat::Json}) {
        // Spelled as int so that the braces hold values of one type, which the loop needs to
        // deduce its list.
        for (const int sortColumn : {-1, int{NameColumn}, int{KarmaColumn}}) {
            int calls = 0;
            // Accepts the first piece and refuses the second. A count of exactly 2 afterwards
            // shows that the writer neither stopped early nor offered a further piece after the
            // refusal, in either format and sorted or not.
            const auto write = [&calls](std::string_view) { return ++calls < 2; };
            const bool ok = sortColumn < 0 ? varkon::cli::WriteTable(stats, rows, format, write)
                                           : varkon::cli::WriteSortedTable(stats, rows, sortColumn, format, write);
            EXPECT_FALSE(ok) << "column " << sortColumn;
            EXPECT_EQ(calls, 2) << "column " << sortColumn;
        }
    }
}

TEST(UtcTimeText, IsIso8601ToTheSecondWithZ) {
    // The second and third are the first and last seconds of a leap day, 86399 apart. The fourth
    // is the greatest signed 32-bit value, and the fifth lies beyond it, so it needs a wider
    // time_t.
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
    // The table is a named local declared before the line, so the row outlives the line whether or
    // not the line keeps a reference to it.
    const PlayerTable stats = SampleStats();
    const varkon::cli::WatchLine line{GetParam().event, stats[GetParam().row]};
    EXPECT_EQ(varkon::cli::WatchTsvLine("2026-12-15T07:05:09Z", line), GetParam().tsv);
}

TEST_P(WatchLineTest, Json) {
    const PlayerTable stats = SampleStats();
    const varkon::cli::WatchLine line{GetParam().event, stats[GetParam().row]};
    EXPECT_EQ(varkon::cli::WatchJsonLine("2026-12-15T07:05:09Z", line), GetParam().json);
}

// A watch line puts the time and the event before the table's five columns, with the same escapes.
// In JSON each event is an object on its own line, with no brackets around it and no comma after
// it, so a line can be read by itself.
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

// The order must match the fields in the TSV cases above: a column moved in one has to move in the
// other.
TEST(WatchTsvHeader, NamesTheSevenColumns) {
    EXPECT_EQ(varkon::cli::WatchTsvHeader(), "time\tevent\tname\tkarma\tkills\tfame\tguild\n");
}

} // namespace
