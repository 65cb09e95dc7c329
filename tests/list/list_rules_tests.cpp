// SPDX-License-Identifier: MIT
#include "list/list_rules.h"

#include "compare_items.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::list;
using varkon::players::AddPlayer;
using varkon::players::PlayerTable;
using varkon::reference::CompareItems;
using varkon::reference::RowTexts;
using namespace std::string_view_literals;

// ---------------------------------------------------------------- Filter

PlayerTable FilterTable() {
    // Expected results throughout the filter and typing tests are row indexes into this table, so
    // a row inserted in the middle shifts them, and a row added at the end still has to be added
    // to the empty filter's lists.
    PlayerTable stats;
    AddPlayer(stats, "Mark", 1, 1, 1, "Knights");
    AddPlayer(stats, "ARTHUR", 2, 2, 2, "");
    AddPlayer(stats, "Bob", 3, 3, 3, "Stars");
    AddPlayer(stats, "Anna Lee", 4, 4, 4, "Warband");
    AddPlayer(stats, "\xA8\xCB\xCA\xC0", 5, 5, 5, ""); // ЁЛКА
    AddPlayer(stats, "\xB8\xE6\xE8\xEA", 6, 6, 6, ""); // ёжик
    // The name holds no "ar" but the guild does, as with the next row and Anna Lee's "Warband". A
    // filter that also searched guilds would return 3, 6 and 7 beside 0 and 1 for "ar".
    AddPlayer(stats, "Lena", 7, 7, 7, "Ar");
    AddPlayer(stats, "", 8, 8, 8, "ar");
    // In this code page the capital 0x80 lower-cases to 0x90, a distance of 16 like 0xA8 to 0xB8,
    // while 0xC0 to 0xDF move by 32. One fixed offset for the high bytes would miss this row.
    AddPlayer(stats, "\x80\xF3\xE1\xE0", 9, 9, 9, ""); // Ђуба
    return stats;
}

struct FilterCase {
    const char* name;
    std::string_view filter;
    // Row indexes in ascending order; the vector comparison checks order and length as well as
    // membership.
    std::vector<std::uint32_t> kept;
};

// GoogleTest finds this overload through the namespace of FilterCase and prints the case name on
// failure; without it the message would show the struct's raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterRowsOf : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterRowsOf, KeepsMatchingNamesInTableOrder) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(FilterRows(FilterTable(), c.filter), c.kept);
}

// The filter is lower-cased like the names, so "\xA8" becomes "\xB8" and finds rows 4 and 5, while
// "\xB8\xEB" fits row 4 alone. Blanks are ordinary characters: "a " is found inside "anna lee",
// and two blanks are found nowhere. Latin "k" matches "mark" but not the Cyrillic letter 0xEA in
// "\xB8\xEB\xEA\xE0".
const FilterCase kFilterCases[] = {
    {"EmptyKeepsAll", "", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"LowerAr", "ar", {0, 1}},
    {"UpperAr", "AR", {0, 1}},
    {"MixedAr", "aR", {0, 1}},
    {"WholeName", "mark", {0}},
    {"LongerThanName", "markk", {}},
    {"NoMatch", "zz", {}},
    {"LetterAndBlank", "a ", {3}},
    {"BlankOnly", " ", {3}},
    {"TwoBlanks", "  ", {}},
    {"CapitalYo", "\xA8", {4, 5}},
    {"SmallYoEl", "\xB8\xEB", {4}},
    {"CapitalDje", "\x80", {8}},
    {"SmallDje", "\x90", {8}},
    {"LatinKIsNotCyrillic", "k", {0}},
    {"GuildOnlyMatch", "knights", {}},
    {"DoubleE", "EE", {3}},
};

// The case name becomes the test's suffix, so within one suite it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Filters, FilterRowsOf, testing::ValuesIn(kFilterCases),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Tables whose lower-cased names, laid end to end, hold the filter across a border.
struct BorderCase {
    const char* name;
    std::vector<std::string> names;
    std::string filter;
    std::vector<std::uint32_t> kept;
};

void PrintTo(const BorderCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterAtNameBorders : public testing::TestWithParam<BorderCase> {};

// Each case builds its own table because the order of neighbouring names is what is tested; the
// numbers and guilds play no part and are left at 0 and empty.
TEST_P(FilterAtNameBorders, CountsOnlyOccurrencesInsideOneName) {
    const BorderCase& c = GetParam();
    PlayerTable stats;
    for (const std::string& name : c.names) AddPlayer(stats, name, 0, 0, 0, "");
    EXPECT_EQ(FilterRows(stats, c.filter), c.kept);
}

// Narrowing from the filter's first letter searches each remaining name on its own, eight bytes at a time, and
// must stop at the same borders.
TEST_P(FilterAtNameBorders, TheSameWhenNarrowedFromTheFirstLetter) {
    const BorderCase& c = GetParam();
    PlayerTable stats;
    for (const std::string& name : c.names) AddPlayer(stats, name, 0, 0, 0, "");
    // A name that holds the whole filter also holds its first letter, so this match is a valid
    // start for narrowing. In NamesFarApart "m" keeps rows 0, 3, 4 and 5, and narrowing to "mor"
    // then has to drop row 4, "mo".
    const FilterMatch first = MatchFilter(stats, c.filter.substr(0, 1));
    EXPECT_EQ(MatchFilter(stats, c.filter, first).rows, c.kept);
}

// In the first case "xab" and "cx" join to "xabcx", where "bc" begins in one name and ends in the
// next, so no row counts. In the second, "abcabc" has one such false hit before a real one, so a
// search must go on after rejecting a hit. "aaaa" holds "aaa" at two offsets but its row may be
// listed just once. The 3001-letter filter fits into the joined run of 6000 letters though neither
// name is long enough for it.
const BorderCase kBorderCases[] = {
    {"AcrossTwoNames", {"xab", "cx"}, "bc", {}},
    {"AcrossTwoNamesThenInsideTheSecond", {"ab", "cabc"}, "bc", {1}},
    {"AcrossManyShortNames", {"a", "a", "a", "aaaa"}, "aaa", {3}},
    {"AcrossAnEmptyName", {"ab", "", "cd"}, "bc", {}},
    {"AcrossCaseFoldedNames", {"xA", "Bx", "AB"}, "ab", {2}},
    {"OnlyTheLongerName", {"abc", "abcd", "bcd"}, "abcd", {1}},
    {"OverlappingOccurrences", {"aaaa", "aa"}, "aaa", {0}},
    {"EveryNameOnce", {"abab", "ab", "b", "ab"}, "ab", {0, 1, 3}},
    {"LongFilterInsideALongName",
     {std::string(3000, 'a'), std::string(3000, 'a') + "b", "b"},
     std::string(1000, 'a') + "b",
     {1}},
    {"LongFilterAcrossLongNames", {std::string(3000, 'a'), std::string(3000, 'a') + "b"}, std::string(3001, 'a'), {}},
    {"AcrossNamesWithinEightBytes", {"xxxxab", "cxxxxxxxx", "zz"}, "bc", {}},
    {"AcrossNamesPastEightBytes", {"xxxxxxxxxab", "cxxxxxxxx", "zz"}, "bc", {}},
    {"AtTheEndOfALongName", {"xxxxxxxxxxxbc", "bcx", "zz"}, "bc", {0, 1}},
    {"InTheLastBytesOfTheNames", {"zzzzzzzz", "xxxxxxxxxxb", "xb"}, "xb", {1, 2}},
    {"NamesFarApart",
     {"mor", std::string(500, 'x'), "x", std::string(500, 'y') + "mor", "mo", "amor"},
     "mor",
     {0, 3, 5}},
};

INSTANTIATE_TEST_SUITE_P(Borders, FilterAtNameBorders, testing::ValuesIn(kBorderCases),
                         [](const testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

// Filter texts typed one after another: every step lists the rows it must keep. Each step narrows the previous
// step's match when it can, and must give what a search of the whole table gives.
struct TypingCase {
    const char* name;
    // Each pair is the filter text after one edit and the rows it must keep.
    std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>> steps;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterWhileTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(FilterWhileTyping, NarrowsToWhatTheWholeTableGives) {
    const PlayerTable stats = FilterTable();
    // The empty filter keeps each row, so the first step narrows from the whole table.
    FilterMatch previous = MatchFilter(stats, "");
    for (const auto& [filter, kept] : GetParam().steps) {
        SCOPED_TRACE("filter '" + std::string(filter) + "'");
        // The previous match is merely a hint: where the new filter does not contain the old one,
        // its rows cannot be used, and the result must still be complete.
        const FilterMatch match = MatchFilter(stats, filter, previous);
        EXPECT_EQ(match.rows, kept);
        // The same list is checked without a previous match. If just the check above fails, the
        // narrowing is at fault; if both fail, look at the search itself or at the expected list.
        EXPECT_EQ(MatchFilter(stats, filter).rows, kept);
        previous = match;
    }
}

// PrependLetters goes from "r" to "ar", so narrowing is allowed when the old filter lies anywhere
// inside the new one, not just at its start. WidenAfterNarrowing goes from "art" with row 1 back
// to "ar", where searching the old rows alone would lose row 0. ReplacedFilter goes from "bob" to
// "lena": nothing in row 2 can lead to row 6. The comparison of old and new filter works on
// lower-cased text, as in "AR" followed by "ARt".
const TypingCase kTypingCases[] = {
    {"AppendLetters", {{"a", {0, 1, 3, 6}}, {"ar", {0, 1}}, {"art", {1}}, {"arth", {1}}}},
    {"PrependLetters", {{"r", {0, 1}}, {"ar", {0, 1}}, {"mar", {0}}}},
    {"LettersOnBothSides", {{"n", {3, 6}}, {"nn", {3}}, {"anna", {3}}, {"anna ", {3}}}},
    {"WidenAfterNarrowing", {{"art", {1}}, {"ar", {0, 1}}, {"a", {0, 1, 3, 6}}, {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}}}},
    {"NarrowToNothingAndBack", {{"bo", {2}}, {"box", {}}, {"boxe", {}}, {"bo", {2}}}},
    {"CaseOnlyChanges", {{"ar", {0, 1}}, {"AR", {0, 1}}, {"ARt", {1}}}},
    {"ReplacedFilter", {{"bob", {2}}, {"lena", {6}}, {"e", {3, 6}}}},
    {"CyrillicCapitals", {{"\xA8", {4, 5}}, {"\xA8\xCB", {4}}, {"\xB8\xEB\xEA\xE0", {4}}}},
    {"SameFilterTwice", {{"e", {3, 6}}, {"e", {3, 6}}, {"ee", {3}}}},
};

INSTANTIATE_TEST_SUITE_P(Typing, FilterWhileTyping, testing::ValuesIn(kTypingCases),
                         [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Random edits of the filter over a table of random names, some longer than the gaps a search
// runs across: every step equals a plain search of each name on its own.
TEST(FilterWhileTyping, RandomEditsMatchAPlainSearchOfEachName) {
    // The seed is fixed and the standard defines the generator's output exactly, so a failing step
    // can be repeated on any platform. The plain remainder below keeps it so; the standard
    // distributions may differ between libraries.
    std::mt19937 random(20061215);
    // Gives 0 to n - 1; n must not be 0.
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Three letters in both cases and a blank: with so few characters, filters of several letters
    // still find rows.
    constexpr std::string_view kLetters = "abcAB ";
    const auto letter = [&] { return kLetters[below(kLetters.size())]; };
    // Folding ASCII alone is enough here because kLetters holds no high bytes. Adding one there
    // would need the code page's rule in this function too.
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    PlayerTable stats;
    std::vector<std::string> lowerNames;
    for (int i = 0; i < 3000; ++i) {
        // About one name in ten has 150 to 449 characters; the others have 0 to 8, so empty names
        // occur as well.
        std::string name(below(10) == 0 ? 150 + below(300) : below(9), ' ');
        for (char& c : name) c = letter();
        AddPlayer(stats, name, 0, 0, 0, "");
        // Entry i here must stay the lower-cased name of table row i, since the expected indexes
        // are taken from this list.
        lowerNames.push_back(lower(name));
    }
    std::string filter;
    FilterMatch previous = MatchFilter(stats, filter);
    for (int step = 0; step < 400; ++step) {
        // Clearing and removing widen the filter, so the previous rows are not enough. Inserting
        // in front and appending narrow it. Values 3, 4 and 5 share the default branch, so half of
        // the steps append and the filter can grow to several letters.
        switch (below(6)) {
        case 0: filter.clear(); break;
        case 1:
            // Calling pop_back on an empty string is undefined behaviour; the step then repeats
            // the empty filter.
            if (!filter.empty()) filter.pop_back();
            break;
        case 2: filter.insert(filter.begin(), letter()); break;
        default: filter.push_back(letter()); break;
        }
        std::vector<std::uint32_t> expected;
        // An empty filter is found at position 0 of any text, so after a clear the loop below
        // expects all 3000 rows, including those with empty names.
        const std::string filterLower = lower(filter);
        for (std::size_t i = 0; i < lowerNames.size(); ++i)
            if (lowerNames[i].find(filterLower) != std::string::npos) expected.push_back(static_cast<std::uint32_t>(i));
        const FilterMatch match = MatchFilter(stats, filter, previous);
        // A fatal check, because this match is the start of the next step: going on from a wrong
        // one would bury the first failure under later ones.
        ASSERT_EQ(match.rows, expected) << "step " << step << ", filter '" << filter << "'";
        // The next call decides from this text whether it may narrow, so a wrong value could go
        // unnoticed here and lose rows one step later.
        ASSERT_EQ(match.filterLower, filterLower);
        previous = match;
    }
}

struct PassCase {
    const char* name;
    // Both texts are given in the form in which they are compared: PassesFilter does no case
    // folding, so "B" does not pass for "bob".
    std::string_view filterLower, nameLower;
    bool passes;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class PassesFilterOf : public testing::TestWithParam<PassCase> {};

TEST_P(PassesFilterOf, MatchesBytes) {
    const PassCase& c = GetParam();
    EXPECT_EQ(PassesFilter(c.filterLower, c.nameLower), c.passes);
}

// The sv suffix keeps the length of texts with a NUL. A plain "\0" would turn into an empty
// filter, which passes for any name, and the case would prove nothing. An empty filter passes even
// an empty name, while a non-empty one cannot.
const PassCase kPassCases[] = {
    {"EmptyFilterEmptyName", "", "", true}, {"EmptyFilter", "", "bob", true},   {"EmptyName", "b", "", false},
    {"Prefix", "bo", "bob", true},          {"Suffix", "ob", "bob", true},      {"Whole", "bob", "bob", true},
    {"Longer", "bobb", "bob", false},       {"CaseMatters", "B", "bob", false}, {"Nul", "\0"sv, "a\0b"sv, true},
};

INSTANTIATE_TEST_SUITE_P(Texts, PassesFilterOf, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Comparisons

struct TextCase {
    const char* name;
    std::string_view a, b;
    // Exactly -1, 0 or 1, since the test compares for equality and not just for the sign.
    int expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareTextOf : public testing::TestWithParam<TextCase> {};

TEST_P(CompareTextOf, OrdersUnsignedBytesWithEmptyLast) {
    const TextCase& c = GetParam();
    EXPECT_EQ(CompareText(c.a, c.b), c.expected);
    // Swapping the arguments must flip the sign, which lets each case below cover both directions;
    // sorting relies on this symmetry.
    EXPECT_EQ(CompareText(c.b, c.a), -c.expected);
}

// A shorter text comes before a longer one that starts with it, except the empty text, which comes
// last, even after "\xFF". Bytes count as unsigned: as signed values 0xE0 would be -32 and sort
// before "z". In LongPrefixFirst the first eight bytes are equal and the ninth is NUL, so a key
// padded with zeros cannot tell the two apart and the length has to decide.
const TextCase kTextCases[] = {
    {"Less", "a", "b", -1},
    {"Equal", "abc", "abc", 0},
    {"PrefixFirst", "ab", "abc", -1},
    {"FirstDifferenceDecides", "abz", "ac", -1},
    {"BothEmpty", "", "", 0},
    {"EmptyAfterText", "", "a", 1},
    {"EmptyAfterHighByte", "", "\xFF", 1},
    {"EmptyAfterNul", "", "\0"sv, 1},
    {"DigitsBeforeLetters", "9", "a", -1},
    {"UpperBeforeLower", "Z", "a", -1},
    {"AsciiBeforeHighBytes", "z", "\xE0", -1},
    {"DeleteBeforeHighBytes", "\x7F", "\x80", -1},
    {"SmallYoBeforeSmallA", "\xB8", "\xE0", -1},
    {"SmallABeforeSmallYa", "\xE0", "\xFF", -1},
    {"NulIsSmallest", "a\0"sv, "a\x01", -1},
    {"LongSharedPrefix", "abcdefghij", "abcdefghik", -1},
    {"LongPrefixFirst", "abcdefgh", "abcdefgh\0"sv, -1},
};

INSTANTIATE_TEST_SUITE_P(Texts, CompareTextOf, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct ItemsCase {
    const char* name;
    RowTexts a, b;
    int column;
    int expected;
};

void PrintTo(const ItemsCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareItemsOf : public testing::TestWithParam<ItemsCase> {};

TEST_P(CompareItemsOf, UsesTheColumnsRule) {
    const ItemsCase& c = GetParam();
    EXPECT_EQ(CompareItems(c.a, c.b, c.column), c.expected);
    // The expected result must turn round with the arguments; a result of 0 stays 0.
    EXPECT_EQ(CompareItems(c.b, c.a, c.column), -c.expected);
}

// Columns left out are empty, so a case spells out just the cells that matter to it.
constexpr RowTexts Cells(std::string_view name, std::string_view karma = {}, std::string_view kills = {},
                         std::string_view fame = {}, std::string_view guild = {}) {
    return RowTexts{name, karma, kills, fame, guild};
}

// Bob leads in kills and fame, Anna in karma, so the pair gives different results by column. Fame
// also separates values from texts: 1500 is greater than 16, but as text "1500" comes before "16".
const RowTexts kBob{"Bob", "-12", "3", "1500", ""};
const RowTexts kAnna{"Anna", "7", "0", "16", "Knights"};

// For the number columns -1 means that the first row has the greater value. "$10" is hexadecimal
// 16 and beats " 15"; read as decimal 10 it would lose. In KarmaLimits the difference of the two
// values does not fit into 32 bits, so the numbers have to be compared and not subtracted. If
// either cell is no 32-bit number, as with "x", "", "12 " or "2147483648", the result is 0, and so
// it is for a column outside 0 to 4.
const ItemsCase kItemsCases[] = {
    {"NameIgnoresCase", Cells("bob", "1", "1", "1", "g"), Cells("BOB", "2", "2", "2", "h"), NameColumn, 0},
    {"NameLowerCased", Cells("bob"), Cells("Alice"), NameColumn, 1},
    {"NameEmptyLast", Cells(""), Cells("Alice"), NameColumn, 1},
    {"NameCyrillicCapitalAfterLatin", Cells("\xC0"), Cells("z"), NameColumn, 1},
    {"NameYoBeforeA", Cells("\xA8"), Cells("\xC0"), NameColumn, -1},
    {"NamesOfWorkedExample", kAnna, kBob, NameColumn, -1},
    {"GuildIgnoresCase", Cells("a", "", "", "", "KNIGHTS"), Cells("b", "", "", "", "knights"), GuildColumn, 0},
    {"GuildEmptyLast", kBob, kAnna, GuildColumn, 1},
    {"GuildOrder", Cells("", "", "", "", "b"), Cells("", "", "", "", "A"), GuildColumn, 1},
    {"KarmaGreatestFirst", kAnna, kBob, KarmaColumn, -1},
    {"KillsGreatestFirst", kBob, kAnna, KillsColumn, -1},
    {"FameGreatestFirst", kBob, kAnna, FameColumn, -1},
    {"KarmaEqual", Cells("a", "5"), Cells("b", "5"), KarmaColumn, 0},
    {"KarmaByValueNotText", Cells("a", "12"), Cells("b", "5"), KarmaColumn, -1},
    {"KarmaLimits", Cells("a", "2147483647"), Cells("b", "-2147483648"), KarmaColumn, -1},
    {"KarmaIntegerRuleForms", Cells("a", "$10"), Cells("b", " 15"), KarmaColumn, -1},
    {"KarmaNotANumber", Cells("a", "x"), Cells("b", "5"), KarmaColumn, 0},
    {"KarmaEmpty", Cells("a", ""), Cells("b", "5"), KarmaColumn, 0},
    {"KarmaOutOfRange", Cells("a", "2147483648"), Cells("b", "5"), KarmaColumn, 0},
    {"KillsTrailingBlank", Cells("a", "", "12 "), Cells("b", "", "5"), KillsColumn, 0},
    {"FameComparesFame", Cells("a", "1", "1", "3"), Cells("b", "9", "9", "2"), FameColumn, -1},
    {"NoColumn", kAnna, kBob, -1, 0},
    {"ColumnFive", kAnna, kBob, 5, 0},
    {"ColumnFarOut", kAnna, kBob, 1000, 0},
    {"ColumnNegative", kAnna, kBob, -7, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, CompareItemsOf, testing::ValuesIn(kItemsCases),
                         [](const testing::TestParamInfo<ItemsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Sorting

struct Texts {
    // Cells that an initialiser leaves out are empty strings, so {{"b"}} is a row with just a
    // name.
    std::array<std::string, kColumnCount> cells;
    RowTexts Row() const { return RowTexts{cells[0], cells[1], cells[2], cells[3], cells[4]}; }
};

std::vector<std::uint32_t> Sort(const std::vector<Texts>& rows, int column) {
    // The return type must be spelled out: a deduced one would be std::string, and a view of that
    // temporary copy would dangle. The at() calls throw for a bad index, so sorting by column -1
    // or 5 succeeds just when no cell is read.
    return SortedOrder(rows.size(), column,
                       [&rows](std::size_t row, int col) -> std::string_view { return rows.at(row).cells.at(col); });
}

struct SortCase {
    const char* name;
    std::vector<Texts> rows;
    int column;
    // Entry k is the index of the row shown at place k, not the new place of row k.
    std::vector<std::uint32_t> expected;
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class SortedOrderOf : public testing::TestWithParam<SortCase> {};

TEST_P(SortedOrderOf, IsStable) {
    const SortCase& c = GetParam();
    EXPECT_EQ(Sort(c.rows, c.column), c.expected);
}

// Karma 5, -3, 12 gives the order 2, 0, 1 and fame 0, 2, 1 gives 1, 2, 0; the kills are equal
// throughout. It must stay above kSortCases, which copies it during initialisation: objects in one
// source file are initialised in the order of their definitions.
const std::vector<Texts> kMixed = {
    {{"bob", "5", "1", "0", "Knights"}},
    {{"", "-3", "1", "2", ""}},
    {{"Alice", "12", "1", "1", "aces"}},
};

// In NotNumbersKeepTheirPlaces the karma cells are 1, x, 3, empty, 2. Rows 1 and 3 are no numbers
// and stay at places 1 and 3, while the numbers 3, 2, 1 from rows 2, 4 and 0 fill places 0, 2 and
// 4, which gives 2, 1, 4, 3, 0. In EqualNamesKeepPageOrder "A" and "a" are equal, so row 1
// precedes row 3, and both come before rows 0 and 2.
const SortCase kSortCases[] = {
    {"KarmaGreatestFirst", kMixed, KarmaColumn, {2, 0, 1}},
    {"NameEmptyLast", kMixed, NameColumn, {2, 0, 1}},
    {"GuildlessLast", kMixed, GuildColumn, {2, 0, 1}},
    {"FameGreatestFirst", kMixed, FameColumn, {1, 2, 0}},
    {"AllKillsEqualKeepOrder", kMixed, KillsColumn, {0, 1, 2}},
    {"NoColumnKeepsOrder", kMixed, -1, {0, 1, 2}},
    {"ColumnFiveKeepsOrder", kMixed, 5, {0, 1, 2}},
    {"Empty", {}, NameColumn, {}},
    {"EqualNamesKeepPageOrder", {{{"b"}}, {{"A"}}, {{"B"}}, {{"a"}}}, NameColumn, {1, 3, 0, 2}},
    {"EqualNumbersKeepPageOrder", {{{"", "1"}}, {{"", "2"}}, {{"", "1"}}, {{"", "2"}}}, KarmaColumn, {1, 3, 0, 2}},
    {"EmptyGuildsKeepPageOrder",
     {{{"a", "", "", "", ""}}, {{"b", "", "", "", "z"}}, {{"c", "", "", "", ""}}},
     GuildColumn,
     {1, 0, 2}},
    {"NotNumbersKeepOrder", {{{"", "x"}}, {{"", ""}}, {{"", "1 2"}}}, KarmaColumn, {0, 1, 2}},
    {"NotNumbersKeepTheirPlaces",
     {{{"", "1"}}, {{"", "x"}}, {{"", "3"}}, {{"", ""}}, {{"", "2"}}},
     KarmaColumn,
     {2, 1, 4, 3, 0}},
    {"NumberValueNotText", {{{"", "9"}}, {{"", "$10"}}, {{"", "100"}}, {{"", "-0"}}}, KarmaColumn, {2, 1, 0, 3}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SortedOrderOf, testing::ValuesIn(kSortCases),
                         [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Rows whose texts stress the text keys: shared prefixes of eight bytes and more, NUL and
// high bytes, case pairs; and numbers at the limits in the integer rule's other forms.
std::vector<Texts> VariedRows() {
    // Texts with a NUL need the explicit length, otherwise the string would end before it. Several
    // entries differ just in case, so they tie and must keep their table order.
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "ab",
        "abcdefgh",
        "ABCDEFGH",
        "abcdefghi",
        "abcdefgh\x80",
        std::string("abcdefgh\0", 9),
        std::string("a\0", 2),
        std::string("a\0b", 3),
        "abcdefgI",
        "abcdefgi",
        "z",
        "Z",
        "9",
        "~",
        "\x7F",
        "\xE0",
        "\xC0",
        "\xB8",
        "\xA8",
        "\xFF",
        "\xDF",
        "\xA8\xCB\xCA\xC0",
        "\xB8\xEB\xEA\xE0",
        "Bob",
        "bob",
        "",
        "Knights",
        "knights of the round table",
        "knights of the round tablE",
        "\x80\x90",
        "\x90\x80",
    };
    // Each entry has to be a valid number. A cell that is none compares equal to all others, and
    // the pairwise check in SortAgreement could not be met: with 1, x, 3 the x would have to stay
    // between rows that must change places.
    const std::vector<std::string> numbers = {
        "0",   "-1", "1",         "2147483647", "-2147483648", "12",  "5",  "-3",   " 5", "+5",
        "$10", "16", "$FFFFFFFF", "-$FFFFFFFF", "0x80000000",  "007", "-0", "1500", "3",  "-12",
    };
    std::vector<Texts> rows;
    // Going through the texts three times gives every name at least two equal partners, so
    // stability is tested in that column.
    for (std::size_t i = 0; i < 3 * texts.size(); ++i) {
        Texts row;
        row.cells[NameColumn] = texts[i % texts.size()];
        row.cells[KarmaColumn] = numbers[i % numbers.size()];
        // 7 and 11 share no factor with the 20 numbers, nor 5 with the 34 texts, so these columns
        // run through their whole lists too, but in an order unlike that of name and karma.
        // Changing the length of a list can break this.
        row.cells[KillsColumn] = numbers[(i * 7 + 3) % numbers.size()];
        row.cells[FameColumn] = numbers[(i * 11 + 5) % numbers.size()];
        row.cells[GuildColumn] = texts[(i * 5 + 1) % texts.size()];
        rows.push_back(row);
    }
    return rows;
}

class SortAgreement : public testing::TestWithParam<int> {};

TEST_P(SortAgreement, OrderIsAStablePermutationUnderCompareItems) {
    const int column = GetParam();
    const std::vector<Texts> rows = VariedRows();
    const std::vector<std::uint32_t> order = Sort(rows, column);
    ASSERT_EQ(order.size(), rows.size());
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Must come before the pairs are compared, because the entries of order are used below as
    // unchecked indexes into rows.
    for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "not a permutation";
    // Comparing all pairs, not just neighbours, also finds a comparison that is not transitive.
    // For columns -1 and 5 each pair is equal, so the order has to be 0, 1, 2 and so on.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const int result = CompareItems(rows[order[i]].Row(), rows[order[j]].Row(), column);
            EXPECT_LE(result, 0) << "rows " << order[i] << " and " << order[j] << " out of order";
            if (result == 0) {
                EXPECT_LT(order[i], order[j]) << "equal rows " << order[i] << " and " << order[j] << " swapped";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Columns, SortAgreement, testing::Values(-1, 0, 1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             // A test name may not contain a minus sign, so -1 gets a word of its
                             // own.
                             return info.param < 0 ? std::string("None") : "Column" + std::to_string(info.param);
                         });

TEST(SortedOrder, ReadsEachCellOncePerSort) {
    const std::vector<Texts> rows = VariedRows();
    for (int column = 0; column < kColumnCount; ++column) {
        // One counter for each cell, row by row: the cell of row r and column c is at r *
        // kColumnCount + c.
        std::vector<int> reads(rows.size() * kColumnCount, 0);
        SortedOrder(rows.size(), column, [&](std::size_t row, int col) -> std::string_view {
            // A sort that fetched texts inside its comparison would count a cell several times;
            // the expected single read means that the keys are taken once, before the sorting.
            ++reads.at(row * kColumnCount + col);
            return rows.at(row).cells.at(col);
        });
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (int col = 0; col < kColumnCount; ++col)
                EXPECT_EQ(reads[row * kColumnCount + col], col == column ? 1 : 0)
                    << "column " << column << ", row " << row << ", cell " << col;
    }
}

TEST(SortedOrder, SortsAPlayerTableByItsColumnTexts) {
    PlayerTable stats;
    AddPlayer(stats, "bob", 5, 0, 0, "Knights");
    AddPlayer(stats, "", -3, 0, 0, "");
    AddPlayer(stats, "Alice", 12, 0, 0, "aces");
    // SortedOrder knows nothing of PlayerTable and reaches it through this callback. The values
    // repeat those of kMixed, so the expected orders are the same.
    const CellText cells = [&stats](std::size_t row, int column) { return ColumnText(stats.at(row), column); };
    EXPECT_EQ(SortedOrder(stats.size(), KarmaColumn, cells), (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(SortedOrder(stats.size(), NameColumn, cells), (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(SortedOrder(stats.size(), GuildColumn, cells), (std::vector<std::uint32_t>{2, 0, 1}));
}

// ---------------------------------------------------------------- Column texts

struct ColumnCase {
    const char* name;
    int column;
    std::string_view expected;
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnTextOf : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnTextOf, IsTheFieldTheColumnShows) {
    PlayerTable stats;
    // The name starts with the capital 0xC2, so returning the lower-cased name, which starts with
    // 0xE2, would fail.
    AddPlayer(stats, "\xC2\xE0\xF0\xF5\xE0\xED", -12, 3, 1500, "Knights");
    EXPECT_EQ(ColumnText(stats.front(), GetParam().column), GetParam().expected);
}

// Numbers come back as their decimal texts, and a column outside 0 to 4 gives an empty text
// instead of an error.
const ColumnCase kColumnCases[] = {
    {"Name", NameColumn, "\xC2\xE0\xF0\xF5\xE0\xED"},
    {"Karma", KarmaColumn, "-12"},
    {"Kills", KillsColumn, "3"},
    {"Fame", FameColumn, "1500"},
    {"Guild", GuildColumn, "Knights"},
    {"NoColumn", -1, ""},
    {"ColumnFive", 5, ""},
};

INSTANTIATE_TEST_SUITE_P(Columns, ColumnTextOf, testing::ValuesIn(kColumnCases),
                         [](const testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

} // namespace
