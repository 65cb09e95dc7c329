// SPDX-License-Identifier: MIT
#include "core/players/page_parser.h"
#include "guarded_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::players;
using namespace std::string_view_literals;
using varkon::testsupport::GuardedText;

// GoogleTest accepts only ASCII letters, digits and underscores in the name of a parameterised
// test, so every other character becomes an underscore: "worked_example.raw" gives
// "worked_example_raw". Two inputs that differ only in punctuation would end up with the same
// name, which GoogleTest refuses.
std::string CaseName(std::string_view name) {
    std::string out;
    // std::isalnum is undefined for negative values other than EOF, and a plain char may be
    // signed, hence the cast before a byte such as 0xC0 goes in.
    for (const char c : name) out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

// ---------------------------------------------------------------- CopyRange

struct CopyCase {
    // Returned as it is by the name generator below, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* name;
    std::string_view text;
    // Positions count from 1 and both ends are included: 2 to 4 of "abcdef" is "bcd". The wide
    // type lets the table reach LLONG_MIN and LLONG_MAX.
    long long from, to;
    std::string_view expected;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing parameter
// would be printed as a dump of its raw bytes, pointers included.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyRangeOf : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyRangeOf, ClampsToTheText) {
    const CopyCase& c = GetParam();
    // The order of the two rules shows with 0 to 2: the count is 2 - 0 + 1 = 3 and only then does
    // the start move to 1, giving "abc" and not "ab". With -1 to -1 the count is 1, so "a" comes
    // back. A count of zero or less, or a start past the end, gives an empty result.
    EXPECT_EQ(CopyRange(c.text, c.from, c.to), c.expected);
}

// The count is To - From + 1 as given; only then does a start below 1 count as 1.
const CopyCase kCopyCases[] = {
    {"Middle", "abcdef", 2, 4, "bcd"},
    {"Whole", "abcdef", 1, 6, "abcdef"},
    {"LastOnly", "abcdef", 6, 6, "f"},
    {"FirstOnly", "abcdef", 1, 1, "a"},
    {"PastTheEnd", "abcdef", 5, 10, "ef"},
    {"StartPastTheEnd", "abcdef", 7, 9, ""},
    {"ZeroCount", "abcdef", 4, 3, ""},
    {"Backward", "abcdef", 5, 2, ""},
    {"StartZero", "abcdef", 0, 2, "abc"},
    {"StartNegative", "abcdef", -1, -1, "a"},
    {"NegativeCount", "abcdef", 0, -5, ""},
    {"FarPastTheEnd", "abcdef", 1, 1000000000, "abcdef"},
    {"EmptyText", "", 1, 1, ""},
    {"EmptyTextFromZero", "", 0, 5, ""},
    {"KeepsNul", "a\0b"sv, 1, 3, "a\0b"sv},
    // To - From + 1 does not fit the argument type here; the count is still that many.
    {"WholeRangeOfTheType", "abcdef", LLONG_MIN, LLONG_MAX, "abcdef"},
    {"FromFarBelowZero", "abcdef", LLONG_MIN + 1, 3, "abcdef"},
    {"ToTheLargestFromMinusOne", "abcdef", -1, LLONG_MAX, "abcdef"},
    {"ToTheLargestFromTheMiddle", "abcdef", 3, LLONG_MAX, "cdef"},
    {"BackwardOverTheWholeType", "abcdef", LLONG_MAX, LLONG_MIN, ""},
    {"FromTheSmallestOnce", "abcdef", LLONG_MIN, LLONG_MIN, "a"},
    {"FromTheLargest", "abcdef", LLONG_MAX, LLONG_MAX, ""},
};

INSTANTIATE_TEST_SUITE_P(Ranges, CopyRangeOf, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- StripTags

struct StripCase {
    const char* name;
    std::string_view text;
    std::string_view expected;
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.name;
}

class StripTagsOf : public testing::TestWithParam<StripCase> {};

TEST_P(StripTagsOf, RemovesEachTagOnly) {
    const StripCase& c = GetParam();
    EXPECT_EQ(StripTags(c.text), c.expected);
}

// A tag runs from a '<' to the first '>' after it, whatever lies between. So "<a<b>c" leaves "c",
// "<<a>b>" leaves "b>", and the '>' inside a quoted attribute ends the tag early: "<a
// title='x>y'>z</a>" leaves "y'>z". A '<' with no '>' after it, and a '>' with no '<' before it,
// stay as text. Entities and blanks are not touched.
const StripCase kStripCases[] = {
    {"Empty", "", ""},
    {"Plain", "Bob", "Bob"},
    {"Bold", "<b>Bob</b>", "Bob"},
    {"Link", "<a href=x>Bob</a>", "Bob"},
    {"TwoTagsAndBlank", "<b>A</b> <i>B</i>", "A B"},
    {"NoTrimming", "  <b> x </b>  ", "   x   "},
    {"EntitiesStay", "<i>&nbsp</i>", "&nbsp"},
    {"CloseBeforeOpen", "a>b<i>c</i>", "a>bc"},
    {"GuildCellWithAttributes", " class=x><a href=g>Knights</a>", " class=x>Knights"},
    {"CloseOnly", "a>b", "a>b"},
    {"OpenOnly", "a<b", "a<b"},
    {"OpenAtEnd", "x<", "x<"},
    {"TwoClosesOnly", ">>", ">>"},
    {"EmptyTag", "a<>b", "ab"},
    {"OpenAfterLastTag", "a<b>c<d", "ac<d"},
    {"CloseAfterTag", "<b>x>y", "x>y"},
    {"QuotesNotSpecial", "<a title='x>y'>z</a>", "y'>z"},
    {"NestedOpen", "<a<b>c", "c"},
    {"DoubleOpenTag", "<<a>b>", "b>"},
    {"TagOnly", "<td>", ""},
    {"CellTags", "x</td><td>y", "xy"},
    {"KeepsOtherBytes", "\xA8\xEB\0<b>\xEA"sv, "\xA8\xEB\0\xEA"sv},
};

INSTANTIATE_TEST_SUITE_P(Texts, StripTagsOf, testing::ValuesIn(kStripCases),
                         [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- LongestLine

struct LineCase {
    const char* name;
    std::string_view text;
    // The offset counts bytes from 0, unlike the positions in CopyCase. The expected line is given
    // as a place and not as text so that the test can also check where the returned view points.
    std::size_t offset, length;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LongestLineOf : public testing::TestWithParam<LineCase> {};

TEST_P(LongestLineOf, IsTheFirstLongest) {
    const LineCase& c = GetParam();
    const std::string_view line = LongestLine(c.text);
    EXPECT_EQ(line, c.text.substr(c.offset, c.length));
    // The address is compared only for a line with bytes in it; for an empty result the test
    // leaves open where the view points.
    if (c.length > 0) {
        // Equal text is not enough here: the view must start at the expected byte of the input
        // itself, which rules out a copy and an equal line further on.
        EXPECT_EQ(line.data(), c.text.data() + c.offset) << "not the first of the longest lines";
    }
}

// CR and LF each end a line: in "ab\r\ncde\r\nf" the longest line starts at 4, after both break
// bytes. A NUL ends the whole scan, so "abc\0defgh" gives "abc" although more bytes follow. Bytes
// close to the breaks must not count as breaks: 0x8A and 0x8D are LF and CR with the top bit set,
// and 0x09, 0x0B, 0x0C and 0x0E are their neighbours. That literal is split before 'b' because 'b'
// would otherwise be read as a further hex digit of \x8D.
const LineCase kLineCases[] = {
    {"Empty", "", 0, 0},
    {"OneLine", "abc", 0, 3},
    {"Lf", "ab\ncde\nf", 3, 3},
    {"Cr", "ab\rcde\rf", 3, 3},
    {"CrLf", "ab\r\ncde\r\nf", 4, 3},
    {"TieFirstWins", "abc\ndef", 0, 3},
    {"TieAfterCrLf", "x\r\nabc\r\ndef", 3, 3},
    {"LaterLongerWins", "ab\r\nabc", 4, 3},
    {"LeadingBreaks", "\n\r\n\rabc", 4, 3},
    {"LfCrIsTwoBreaks", "a\n\rbb", 3, 2},
    {"TrailingCrLf", "abc\r\n", 0, 3},
    {"NulEndsScan", "abc\0defgh"sv, 0, 3},
    {"NulAtStart", "\0abc"sv, 0, 0},
    {"NulAfterCr", "ab\r\0cdef"sv, 0, 2},
    {"NulInLongLine", "ab\nabcdefghijkl\0mnopqrstuvwxyz"sv, 3, 12},
    {"BreaksAcrossWords", "abcdefg\nabcdefgh\nabcdefghi", 17, 9},
    {"CrAfterWord", "0123456789abc\rXYZ", 0, 13},
    {"HighBytesAreNoBreaks",
     "a\x8A\x8D\x80\x8A\x8D\x80\x8A\x8D"
     "b\nxx",
     0, 10},
    {"ControlBytesAreNoBreaks", "\x01\x09\x0B\x0C\x0E\x01\x01\x01\x01\x01\x01\nxx", 0, 11},
    {"TabsAreNoBreaks", "a\tb\tc\nabcd", 0, 5},
};

INSTANTIATE_TEST_SUITE_P(Responses, LongestLineOf, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- ParsePage

struct Player {
    // One expected row. It holds the numbers alone; ExpectTable derives the texts that must go
    // with them.
    std::string name;
    std::int32_t karma, kills, fame;
    std::string guild;
    std::string nameLower = {}; // only where the name is not plain ASCII
};

// Changes A to Z only, whatever the locale, and leaves bytes from 0x80 up alone. It therefore
// gives the right expectation only for names whose high bytes have no other lower-case form.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Compares row by row in page order, so a table with the right players in another order fails.
void ExpectTable(const PlayerTable& stats, const std::vector<Player>& expected) {
    // A fatal assertion returns from this helper only, not from the calling test. It is needed
    // here because the loop indexes stats by the size of expected.
    ASSERT_EQ(stats.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const PlayerRecord& s = stats[i];
        const Player& e = expected[i];
        EXPECT_EQ(s.name, e.name);
        // An empty nameLower in the expected row means "derive it". A name with upper-case letters
        // above 0x7F has to spell out its lower form, as "\xA8\xC6\xC8\xCA" does with
        // "\xB8\xE6\xE8\xEA".
        EXPECT_EQ(s.nameLower, e.nameLower.empty() ? AsciiLower(e.name) : e.nameLower);
        EXPECT_EQ(s.karma, e.karma);
        // The text field is the value formatted anew, not the cell as it stood in the page: "$10"
        // must give 16 and "16", and "007" must give 7 and "7".
        EXPECT_EQ(s.karmaText, std::to_string(e.karma));
        EXPECT_EQ(s.kills, e.kills);
        EXPECT_EQ(s.killsText, std::to_string(e.kills));
        EXPECT_EQ(s.fame, e.fame);
        EXPECT_EQ(s.fameText, std::to_string(e.fame));
        EXPECT_EQ(s.guild, e.guild);
    }
}

// Builds one well-formed row of five cells. The row tag carries an attribute so that it starts
// with "<tr " including the blank, which is the mark that starts a row; a bare "<tr>" does not.
// Cell texts go in unescaped, so callers can pass tags or entities.
std::string Row(std::string_view name, std::string_view karma, std::string_view kills, std::string_view fame,
                std::string_view guild) {
    std::string row = "<tr class=r>";
    // Each += returns the string itself, and the parentheses make the three appends run in order:
    // opening tag, cell, closing tag.
    for (const std::string_view cell : {name, karma, kills, fame, guild}) (((row += "<td>") += cell) += "</td>");
    return row + "</tr>";
}

// A title row yields no player because "Karma" is not a number. This string is built at run time
// and must stay above kPageCases, which uses it: objects in one source file are initialised in the
// order they are defined.
const std::string kTitle = "<table><tr ><td>Name</td><td>Karma</td><td>Kills</td><td>Fame</td><td>Guild</td></tr>";

struct PageCase {
    std::string name;
    // A literal converted to std::string stops at its first NUL, so pages that need one add it as
    // std::string(1, '\0').
    std::string page;
    std::vector<Player> expected;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsePageOf : public testing::TestWithParam<PageCase> {};

// The page is cut before each "<tr ", and the bytes ahead of the first mark form a row too. Cells
// are then counted across whatever lies between them, so in BareTrRunIsOneRow a bare "<tr>" merely
// sits between the second and third cell. A karma, kills or fame cell that is missing or not a
// valid number drops that row and no other, while a missing name or guild leaves the field empty.
// Cells after the fifth are ignored.
TEST_P(ParsePageOf, BuildsTheTable) {
    const PageCase& c = GetParam();
    // Only the first longest line of the page counts. In TableBrokenOverLines the header line has
    // 212 bytes and each row line only 69, so no player is found. In LongerSecondLineWins "Anna"
    // makes the second line one byte longer than the first, and Bob is lost.
    ExpectTable(ParsePage(c.page), c.expected);
}

// Numbers may have leading blanks, a sign, and a "$" or "0x" prefix for hexadecimal, but no
// trailing blank, grouping or decimal point. Decimal input must fit 32 bits, so "2147483648" drops
// the row, while hexadecimal is taken as a bit pattern: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
// The guild becomes empty only if it is exactly "&nbsp" once its tags are stripped; "&nbsp;",
// "&NBSP" and " &nbsp" stay as they are.
const std::vector<PageCase> kPageCases = {
    {"WorkedExampleLine",
     "<table><tr ><td>Name</td><td>Karma</td><td>Kills</td><td>Fame</td><td>Guild</td></tr><tr ><td><b>Bob</b></td>"
     "<td>-12</td><td>3</td><td>1500</td><td>&nbsp</td></tr><tr ><td>Anna</td><td> 7</td><td>+0</td><td>$10</td>"
     "<td><a href=g>Knights</a></td></tr></table>",
     {{"Bob", -12, 3, 1500, ""}, {"Anna", 7, 0, 16, "Knights"}}},
    {"Empty", "", {}},
    {"NoRows", "<html><body>Server is down</body></html>", {}},
    {"TitleRowOnly", kTitle + "</table>", {}},
    {"RowMarkAtStart", "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td></tr>", {{"Bob", 1, 2, 3, "G"}}},
    {"FirstRowTextCountsToo",
     "<td>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td>" + Row("Ann", "4", "5", "6", "H"),
     {{"Bob", 1, 2, 3, "G"}, {"Ann", 4, 5, 6, "H"}}},
    {"RowsCutAtEachMark",
     "<tr ><td>A</td><td>1</td><td>2</td><td>3</td><td>G<tr ><td>B</td><td>4</td><td>5</td><td>6</td><td>H</td>",
     {{"A", 1, 2, 3, ""}, {"B", 4, 5, 6, "H"}}},
    {"BareTrIsNoRow",
     "<table><tr ><td>A</td><td>1</td><td>2</td><td>3</td><td>G</td></tr>"
     "<tr><td>B</td><td>4</td><td>5</td><td>6</td><td>H</td></tr></table>",
     {{"A", 1, 2, 3, "G"}}},
    {"BareTrRunIsOneRow",
     "<tr ><td>A</td><td>1</td></tr><tr><td>2</td><td>3</td><td>G</td></tr>",
     {{"A", 1, 2, 3, "G"}}},
    {"UpperCaseTrIsNoRow",
     "<TR ><td>A</td><td>1</td><td>2</td><td>3</td><td>G</td></TR><TR ><td>B</td><td>4</td><td>5</td><td>6</td></TR>",
     {{"A", 1, 2, 3, "G"}}},
    {"TrWithTabIsNoRow",
     "<tr ><td>A</td><td>1</td><td>2</td><td>3</td><td>G</td></tr><tr\tclass=r><td>B</td><td>4</td><td>5</td>",
     {{"A", 1, 2, 3, "G"}}},
    {"ManyRows",
     kTitle + Row("A", "1", "2", "3", "G") + Row("B", "4", "5", "6", "&nbsp") + Row("C", "-7", "8", "9", "") +
         "</table>",
     {{"A", 1, 2, 3, "G"}, {"B", 4, 5, 6, ""}, {"C", -7, 8, 9, ""}}},
    {"DuplicateNames",
     Row("Bob", "1", "2", "3", "G") + Row("Bob", "1", "2", "3", "G"),
     {{"Bob", 1, 2, 3, "G"}, {"Bob", 1, 2, 3, "G"}}},
    // Cell marks.
    {"UpperCaseCells", "<tr ><TD>A</TD><TD>1</TD><TD>2</TD><TD>3</TD><TD>G</TD></tr>", {}},
    {"AttributesOnNameCell",
     "<tr ><td class=x>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td></tr>",
     {{"", 1, 2, 3, "G"}}},
    {"AttributesOnKarmaCell", "<tr ><td>Bob</td><td class=x>1</td><td>2</td><td>3</td><td>G</td></tr>", {}},
    {"AttributesOnFameCell", "<tr ><td>Bob</td><td>1</td><td>2</td><td class=x>3</td><td>G</td></tr>", {}},
    {"AttributesOnGuildCell",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td class=x><a href=g>Knights</a></td></tr>",
     {{"Bob", 1, 2, 3, " class=x>Knights"}}},
    {"AttributesOnPlainGuildCell",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td class=x>Knights</td></tr>",
     {{"Bob", 1, 2, 3, " class=x>Knights"}}},
    {"MissingGuildCell", "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td></tr>", {{"Bob", 1, 2, 3, ""}}},
    {"MissingFameCell", "<tr ><td>Bob</td><td>1</td><td>2</td></tr>", {}},
    {"NameCellOnly", "<tr ><td>Bob</td></tr>", {}},
    {"ExtraCells",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td><td>9</td><td>x</td></tr>",
     {{"Bob", 1, 2, 3, "G"}}},
    // The guild runs to the first "</td>", over a further "<td>", which is then stripped as a tag.
    {"SixthCellOpenInsideGuild",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td>G<td>H</td></tr>",
     {{"Bob", 1, 2, 3, "GH"}}},
    {"CellOpenInsideName",
     "<tr ><td>B<td>ob</td><td>1</td><td>2</td><td>3</td><td>G</td></tr>",
     {{"Bob", 1, 2, 3, "G"}}},
    // Mark-up and the guild placeholder.
    {"NameInLink", Row("<a href=x>Bob</a>", "1", "2", "3", "G"), {{"Bob", 1, 2, 3, "G"}}},
    {"NameInTwoTags", Row("<b>A</b> <i>B</i>", "1", "2", "3", "G"), {{"A B", 1, 2, 3, "G"}}},
    {"GreaterThanInAttribute", Row("<a title=\"x>y\">Bob</a>", "1", "2", "3", "G"), {{"y\">Bob", 1, 2, 3, "G"}}},
    {"NumberInTags",
     Row("Bob", "<b>12</b>", "<font color=red>-3</font>", "<i>$10</i>", "G"),
     {{"Bob", 12, -3, 16, "G"}}},
    {"GuildNbsp", Row("Bob", "1", "2", "3", "&nbsp"), {{"Bob", 1, 2, 3, ""}}},
    {"GuildNbspSemicolon", Row("Bob", "1", "2", "3", "&nbsp;"), {{"Bob", 1, 2, 3, "&nbsp;"}}},
    {"GuildNbspInItalics", Row("Bob", "1", "2", "3", "<i>&nbsp</i>"), {{"Bob", 1, 2, 3, ""}}},
    {"GuildNbspUpperCase", Row("Bob", "1", "2", "3", "&NBSP"), {{"Bob", 1, 2, 3, "&NBSP"}}},
    {"GuildNbspWithBlank", Row("Bob", "1", "2", "3", " &nbsp"), {{"Bob", 1, 2, 3, " &nbsp"}}},
    {"GuildTwoNbsp", Row("Bob", "1", "2", "3", "&nbsp&nbsp"), {{"Bob", 1, 2, 3, "&nbsp&nbsp"}}},
    {"NameNbspStays", Row("&nbsp", "1", "2", "3", "G"), {{"&nbsp", 1, 2, 3, "G"}}},
    // Numbers by the integer rule; the texts are always the re-formatted values.
    {"KarmaLeadingBlank", Row("Bob", " 12", "0", "0", ""), {{"Bob", 12, 0, 0, ""}}},
    {"KarmaTrailingBlank", Row("Bob", "12 ", "0", "0", ""), {}},
    {"KarmaGrouped", Row("Bob", "1,234", "0", "0", ""), {}},
    {"KillsDecimalPoint", Row("Bob", "1", "2.5", "0", ""), {}},
    {"FameEmpty", Row("Bob", "1", "2", "", ""), {}},
    {"ReformattedNumbers", Row("Bob", "+0", "007", "$10", ""), {{"Bob", 0, 7, 16, ""}}},
    {"NegativeKarma", Row("Bob", "-5", "0", "0", ""), {{"Bob", -5, 0, 0, ""}}},
    {"PlusSeven", Row("Bob", "+7", "0", "0", ""), {{"Bob", 7, 0, 0, ""}}},
    {"KarmaTooLarge", Row("Bob", "2147483648", "0", "0", ""), {}},
    {"KarmaMinInt", Row("Bob", "-2147483648", "0", "2147483647", ""), {{"Bob", INT32_MIN, 0, INT32_MAX, ""}}},
    {"HexPatterns", Row("Bob", "$FFFFFFFF", "-$FFFFFFFF", "0x80000000", ""), {{"Bob", -1, 1, INT32_MIN, ""}}},
    {"OneBadRowAmongGood",
     Row("A", "1", "1", "1", "") + Row("B", "x", "1", "1", "") + Row("C", "3", "3", "3", ""),
     {{"A", 1, 1, 1, ""}, {"C", 3, 3, 3, ""}}},
    // The longest line.
    {"TableOnLongestLine",
     "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n<html>\r\n" + Row("Bob", "1", "2", "3", "G") + "\r\n</html>\r\n",
     {{"Bob", 1, 2, 3, "G"}}},
    {"TieFirstLineWins",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td>\n<tr "
     "><td>Ann</td><td>4</td><td>5</td><td>6</td><td>H</td>",
     {{"Bob", 1, 2, 3, "G"}}},
    {"LongerSecondLineWins",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3</td><td>G</td>\r<tr "
     "><td>Anna</td><td>4</td><td>5</td><td>6</td><td>H</td>",
     {{"Anna", 4, 5, 6, "H"}}},
    {"TableBrokenOverLines",
     "Set-Cookie: " + std::string(200, 'c') + "\r\n" + Row("Bob", "1", "2", "3", "G") + "\r\n" +
         Row("Ann", "4", "5", "6", "H") + "\r\n",
     {}},
    {"NulEndsTheLine",
     Row("A", "1", "2", "3", "G") + std::string(1, '\0') + Row("B", "4", "5", "6", "H") + Row("C", "7", "8", "9", "I"),
     {{"A", 1, 2, 3, "G"}}},
    {"NulInsideACell",
     "<tr ><td>Bob</td><td>1</td><td>2</td><td>3" + std::string(1, '\0') + "</td><td>G</td>" + std::string(300, 'x'),
     {}},
    {"CyrillicBytesKept",
     Row("<b>\xA8\xC6\xC8\xCA</b>", "1", "2", "3", "\xD1\xF2\xF0\xE0\xE6\xE8"),
     {{"\xA8\xC6\xC8\xCA", 1, 2, 3, "\xD1\xF2\xF0\xE0\xE6\xE8", "\xB8\xE6\xE8\xEA"}}},
};

INSTANTIATE_TEST_SUITE_P(Pages, ParsePageOf, testing::ValuesIn(kPageCases),
                         [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// Marks are found wherever they fall, whatever bytes stand around them: every shift of a
// page by 0-16 bytes of each filler gives the same table.
struct ShiftCase {
    const char* name;
    // The byte goes into a name as well. One from 0x80 up must have no other lower-case form,
    // because ExpectTable would expect it unchanged in nameLower.
    char filler;
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsePageShifted : public testing::TestWithParam<ShiftCase> {};

TEST_P(ParsePageShifted, FindsMarksAtEveryOffset) {
    const ShiftCase& c = GetParam();
    // Seventeen shifts put each mark at every remainder of an 8-byte or 16-byte block, and shift 0
    // is the page without filler.
    for (std::size_t shift = 0; shift <= 16; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        const std::string pad(shift, c.filler);
        // Filler goes between tags and into the name and guild cells, but never into a number,
        // where a letter or an angle bracket would make the row invalid. The last "<tr>" has no
        // blank, so its "x" is a surplus cell of B's row and not a third player.
        const std::string page = pad + "<table>" + pad + Row("A" + pad, "1", "2", "3", pad + "G") + pad +
                                 "<tr ><td>B</td>" + pad + "<td>-4</td><td>5</td><td>6</td><td>&nbsp</td>" + pad +
                                 "<tr><td>x</td></tr></table>";
        // The name and guild take in the filler, so the expectation passes it through StripTags
        // just as the page's cells are stripped. A single repeated byte cannot form a whole tag:
        // three '<' after the A are expected back as "A<<<".
        ExpectTable(ParsePage(page), {{"A" + StripTags(pad), 1, 2, 3, StripTags(pad + "G")}, {"B", -4, 5, 6, ""}});
    }
}

const ShiftCase kShiftCases[] = {
    {"Letters", 'x'}, {"OpenAngle", '<'}, {"CloseAngle", '>'},  {"Semicolon", ';'}, {"Equals", '='},
    {"Blank", ' '},   {"Slash", '/'},     {"HighByte", '\xBC'}, {"Zero", '0'},
};

INSTANTIATE_TEST_SUITE_P(Fillers, ParsePageShifted, testing::ValuesIn(kShiftCases),
                         [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// The word-at-a-time scans read nothing past the end of the text: each page of every length up to
// 600 bytes ends right before a page of memory that may not be touched, and parses as it should.
struct EdgeCase {
    const char* name;
    bool fillerFirst; // the filler before the row, else after it
    char filler;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class ScansAtTheEnd : public testing::TestWithParam<EdgeCase> {};

TEST_P(ScansAtTheEnd, StayInsideTheText) {
    const EdgeCase& c = GetParam();
    GuardedText guarded;
    // Without the guarded memory the test would prove nothing, so it stops here.
    ASSERT_TRUE(guarded.ready());
    // The row has no line break and no NUL, so together with any filler the page is a single line.
    const std::string row = "<tr ><td>N</td><td>1</td><td>2</td><td>3</td><td>G</td>";
    // The row alone has 55 bytes, so the pages run from 55 to 655 bytes and their ends fall at
    // every offset within a word many times over.
    for (std::size_t length = 0; length <= 600; ++length) {
        SCOPED_TRACE("filler of " + std::to_string(length));
        const std::string filler(length, c.filler);
        // The joined string is a temporary that is gone after this statement, so the view has to
        // refer to memory held by guarded.
        const std::string_view page = guarded.place(c.fillerFirst ? filler + row : row + filler);
        // The line must cover the page up to its very last byte. Stopping short of the end would
        // fail here, and reading past it would touch the forbidden memory.
        EXPECT_EQ(LongestLine(page).size(), page.size());
        ExpectTable(ParsePage(page), {{"N", 1, 2, 3, "G"}});
    }
}

const EdgeCase kEdgeCases[] = {
    {"LettersBeforeTheRow", true, 'x'},
    {"LettersAfterTheRow", false, 'x'},
    {"OpenAnglesAfterTheRow", false, '<'},
    {"BlanksAfterTheRow", false, ' '},
};

INSTANTIATE_TEST_SUITE_P(Fillers, ScansAtTheEnd, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Fixture files

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs as they are on Windows; translated line ends would change the
    // input. A file that cannot be opened gives an empty string and no error, so a caller that
    // depends on the content has to check for that.
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over every byte, blanks and NULs included, where formatted
    // reading would skip white space.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FileCase {
    std::string file; // under tests/data
    std::vector<Player> expected;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.file;
}

class ParsePageFile : public testing::TestWithParam<FileCase> {};

TEST_P(ParsePageFile, BuildsTheTable) {
    const FileCase& c = GetParam();
    const std::string page = ReadFile(std::filesystem::path(VARKON_TEST_DATA_DIR) / c.file);
    // Some fixtures are expected to give no players. Without this check a missing or unreadable
    // file would pass for them.
    ASSERT_FALSE(page.empty()) << c.file;
    ExpectTable(ParsePage(page), c.expected);
}

// The names with bytes above 0x7F give their lower form by hand, since AsciiLower leaves such
// bytes alone: 0x8A must become 0x9A and 0x80 must become 0x90. "&nbsp;" with its semicolon is
// kept as a guild here too.
const std::vector<FileCase> kFileCases = {
    {"worked_example.raw", {{"Bob", -12, 3, 1500, ""}, {"Anna", 7, 0, 16, "Knights"}}},
    {"broken_table.raw", {}},
    {"nul_before_table.raw", {}},
    {"cyrillic_names.raw",
     {{"\xA8\xC6\xC8\xCA", 5, 0, 20, "\xD1\xF2\xF0\xE0\xE6\xE8 \xA8\xEB\xEA\xE8", "\xB8\xE6\xE8\xEA"},
      {"\xCC\xE0\xF0\xE8\xFF", -3, 1, 7, "", "\xEC\xE0\xF0\xE8\xFF"},
      {"\x8A\xD3\xC1\xC0 \x80", 0, 0, 0, "&nbsp;", "\x9A\xF3\xE1\xE0 \x90"}}},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, ParsePageFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return CaseName(info.param.file); });

// Whether an answer has a player table at all, apart from whether the table has players.
struct TableCase {
    const char* name;
    std::string page; // a file under tests/data when it ends in ".raw"
    // True if the longest line has a "<tr " mark anywhere, its first and last four bytes included,
    // or if a player was found without one. A table can therefore be present with no players in
    // it.
    bool holdsTable;
    std::size_t players;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsePageTable : public testing::TestWithParam<TableCase> {};

TEST_P(ParsePageTable, TellsAMissingTableFromAnEmptyOne) {
    const TableCase& c = GetParam();
    const std::string page =
        c.page.ends_with(".raw") ? ReadFile(std::filesystem::path(VARKON_TEST_DATA_DIR) / c.page) : c.page;
    // Starts as the opposite of the expected answer, so the test fails if ParsePage leaves the
    // flag unwritten, in the true cases as well as the false ones.
    bool holdsTable = !c.holdsTable;
    const PlayerTable stats = ParsePage(page, nullptr, &holdsTable);
    EXPECT_EQ(holdsTable, c.holdsTable);
    EXPECT_EQ(stats.size(), c.players);
}

// MarkWithoutBlank and PlayerWithoutMark differ only in the karma cell: "x" gives no player and so
// no table, while "1" gives a player and with it a table.
const TableCase kTableCases[] = {
    {"EmptyBody", "empty_answer.raw", false, 0},
    {"NothingAtAll", "", false, 0},
    {"TableOnAShorterLine", "broken_table.raw", false, 0},
    {"TableAfterNul", "nul_before_table.raw", false, 0},
    {"PlainText", "HTTP/1.0 200 OK\r\n\r\nService unavailable, try again later\r\n", false, 0},
    {"MarkWithoutBlank", "<table><tr><td>A</td><td>x</td><td>2</td><td>3</td><td>G</td></tr></table>", false, 0},
    // The bytes before the first mark are a row as well; a player there is a table.
    {"PlayerWithoutMark", "<table><tr><td>A</td><td>1</td><td>2</td><td>3</td><td>G</td></tr></table>", true, 1},
    {"TableWithoutValidRows", "table_without_players.raw", true, 0},
    {"WorkedExample", "worked_example.raw", true, 2},
    {"MarkAtTheFirstByte", "<tr ><td>A</td><td>x</td><td>2</td><td>3</td><td>G</td></tr>", true, 0},
    {"MarkAtTheLastBytes", "<table><td>A</td><td>x</td><td>2</td><td>3</td><tr ", true, 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, ParsePageTable, testing::ValuesIn(kTableCases),
                         [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// Every page we keep (the fixtures, the inputs the fuzzer once found, the bundled sample):
// the table holds only what the rules can produce.
std::vector<std::string> KeptPages() {
    std::vector<std::string> files;
    for (const char* dir : {VARKON_TEST_DATA_DIR, VARKON_SAMPLE_DATA_DIR}) {
        std::error_code error;
        // The error_code overload reports failure as false instead of throwing, so a directory
        // that is not there is passed over.
        if (!std::filesystem::is_directory(dir, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    return files;
}

// A kept page, named by its place in the source tree so that its name is the same in every checkout.
struct KeptFile {
    std::string path;
    // The macro is joined with "/.." at compile time and so must be a string literal. The base is
    // the directory that holds the sample data.
    std::string Relative() const { return std::filesystem::relative(path, VARKON_SAMPLE_DATA_DIR "/..").string(); }
};

void PrintTo(const KeptFile& file, std::ostream* os) {
    *os << file.Relative();
}

std::vector<KeptFile> KeptFiles() {
    std::vector<KeptFile> files;
    // The loop variable is a non-const reference so that each path can be moved out; the temporary
    // vector lives until the loop ends.
    for (std::string& path : KeptPages()) files.push_back(KeptFile{std::move(path)});
    return files;
}

class KeptPage : public testing::TestWithParam<KeptFile> {};

TEST_P(KeptPage, GivesAConsistentTable) {
    const std::string page = ReadFile(GetParam().path);
    const PlayerTable stats = ParsePage(page);
    const std::string_view line = LongestLine(page);
    std::size_t marks = 0;
    // The search starts at 1 because a mark at the first byte has nothing before it that could be
    // a row. Two marks with one at byte 0 count as 1, and the bound below is then 2 rows.
    for (std::size_t at = line.find("<tr ", 1); at != std::string_view::npos; at = line.find("<tr ", at + 1)) ++marks;
    EXPECT_LE(stats.size(), marks + 1);

    // Parsing the chosen line by itself must give the same table, since the line has no break or
    // NUL left in it and is therefore its own longest line.
    const PlayerTable fromLine = ParsePage(line);
    ASSERT_EQ(fromLine.size(), stats.size()) << "the lines around the longest one changed the table";
    for (std::size_t i = 0; i < stats.size(); ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const PlayerRecord& s = stats[i];
        EXPECT_EQ(s.karmaText, std::to_string(s.karma));
        EXPECT_EQ(s.killsText, std::to_string(s.kills));
        EXPECT_EQ(s.fameText, std::to_string(s.fame));
        // Lower-casing works byte for byte and keeps the length. The assertion is fatal because
        // the loop below uses positions in name to index nameLower.
        ASSERT_EQ(s.nameLower.size(), s.name.size());
        for (std::size_t k = 0; k < s.name.size(); ++k)
            if (static_cast<unsigned char>(s.name[k]) < 0x80) {
                // Only bytes below 0x80 are checked, as AsciiLower knows no lower form for the
                // others.
                EXPECT_EQ(s.nameLower.substr(k, 1), AsciiLower(s.name.substr(k, 1))) << "byte " << k;
            }
        EXPECT_NE(s.guild, "&nbsp");
        for (const std::string_view text : {s.name, s.guild}) {
            EXPECT_EQ(text.find_first_of("\r\n"sv), std::string_view::npos);
            EXPECT_EQ(text.find('\0'), std::string_view::npos);
            // Looking at the first '<' is enough: if no '>' follows it, none follows a later one
            // either. A '>' ahead of it is allowed, as in "a>b<".
            const std::size_t open = text.find('<');
            if (open != std::string_view::npos) {
                EXPECT_EQ(text.find('>', open), std::string_view::npos) << "a tag was left in";
            }
        }
        EXPECT_EQ(fromLine[i].name, s.name);
        EXPECT_EQ(fromLine[i].karma, s.karma);
        EXPECT_EQ(fromLine[i].kills, s.kills);
        EXPECT_EQ(fromLine[i].fame, s.fame);
        EXPECT_EQ(fromLine[i].guild, s.guild);
    }
}

// KeptFiles() runs while the tests are being registered, before the first of them starts, so each
// file on disk becomes a test of its own. CaseName turns the slashes and dots of the path into
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, KeptPage, testing::ValuesIn(KeptFiles()),
                         [](const testing::TestParamInfo<KeptFile>& info) { return CaseName(info.param.Relative()); });

} // namespace
