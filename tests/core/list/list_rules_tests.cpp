// SPDX-License-Identifier: MIT
#include "core/list/list_rules.h"

#include "compare_items.h"
#include "plain_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::list;
using varkon::players::AddPlayer;
using varkon::players::PlayerTable;
using varkon::reference::CompareItems;
using varkon::reference::CompareText;
using varkon::reference::PassesFilter;
using varkon::reference::RowTexts;
using namespace std::string_view_literals;

// ---------------------------------------------------------------- Filter

PlayerTable FilterTable() {
    // The row numbers, 0 to 8 in the order added, are the expected values in the tables below, so
    // a new player belongs at the end. Rows 3, 6 and 7 have guilds holding "ar" while their names
    // do not, which exposes a search that also looks at guilds.
    PlayerTable stats;
    AddPlayer(stats, "Mark", 1, 1, 1, "Knights");
    AddPlayer(stats, "ARTHUR", 2, 2, 2, "");
    AddPlayer(stats, "Bob", 3, 3, 3, "Stars");
    AddPlayer(stats, "Anna Lee", 4, 4, 4, "Warband");
    AddPlayer(stats, "\xA8\xCB\xCA\xC0", 5, 5, 5, ""); // ЁЛКА
    AddPlayer(stats, "\xB8\xE6\xE8\xEA", 6, 6, 6, ""); // ёжик
    AddPlayer(stats, "Lena", 7, 7, 7, "Ar");
    AddPlayer(stats, "", 8, 8, 8, "ar");
    AddPlayer(stats, "\x80\xF3\xE1\xE0", 9, 9, 9, ""); // Ђуба
    return stats;
}

struct FilterCase {
    const char* name;
    std::string_view filter;
    // Row numbers in ascending order, as the comparison is exact and includes the order.
    std::vector<std::uint32_t> kept;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// Rows as a plain vector, to compare with the cases'.
std::vector<std::uint32_t> Plain(std::span<const std::uint32_t> rows) {
    return {rows.begin(), rows.end()};
}

// The rows a typed UTF-8 filter keeps over a whole table.
std::vector<std::uint32_t> Kept(const PlayerTable& stats, std::string_view filterUtf8) {
    // No earlier match is passed, so this gives the reference answer that narrowing is held
    // against.
    return Plain(MatchFilter(stats, FilterOfUtf8(filterUtf8)).rows);
}

class MatchFilterOf : public testing::TestWithParam<FilterCase> {};

TEST_P(MatchFilterOf, KeepsMatchingNamesInTableOrder) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(Kept(FilterTable(), c.filter), c.kept);
}

// Filters as typed, UTF-8.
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
    {"CapitalYo", "Ё", {4, 5}},
    {"SmallYoEl", "ёл", {4}},
    {"CapitalDje", "Ђ", {8}},
    {"SmallDje", "ђ", {8}},
    {"LatinKIsNotCyrillic", "k", {0}},
    {"GuildOnlyMatch", "knights", {}},
    {"DoubleE", "EE", {3}},
    {"OutsideTheCodePage", "ö", {}},
    {"OutsideTheCodePageAfterAMatch", "ar\u00F6", {}},
    {"MalformedUtf8", "a\xFF", {}},
};

INSTANTIATE_TEST_SUITE_P(Filters, MatchFilterOf, testing::ValuesIn(kFilterCases),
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

TEST_P(FilterAtNameBorders, CountsOnlyOccurrencesInsideOneName) {
    const BorderCase& c = GetParam();
    PlayerTable stats;
    // The guild is left empty and the numbers zero, so a row can be kept for its name alone.
    for (const std::string& name : c.names) AddPlayer(stats, name, 0, 0, 0, "");
    EXPECT_EQ(Kept(stats, c.filter), c.kept);
}

// Narrowing from the filter's first letter searches each remaining name on its own, eight bytes at a time, and
// must stop at the same borders.
TEST_P(FilterAtNameBorders, TheSameWhenNarrowedFromTheFirstLetter) {
    const BorderCase& c = GetParam();
    PlayerTable stats;
    for (const std::string& name : c.names) AddPlayer(stats, name, 0, 0, 0, "");
    // The first byte is a whole letter because the filters of this table are ASCII; a Cyrillic
    // filter would be cut in the middle of its UTF-8 sequence here.
    const FilterMatch first = MatchFilter(stats, FilterOfUtf8(c.filter.substr(0, 1)));
    EXPECT_EQ(Plain(MatchFilter(stats, FilterOfUtf8(c.filter), first).rows), c.kept);
}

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

// "xab" and "cx" laid end to end read "xabcx", where "bc" sits across the border and belongs to
// neither. With "ab" and "cabc" such a false hit comes first, and the search must go on to the
// real one inside row 1. In the last long case 6000 letters stand in a row, but no single name has
// the 3001 asked for.
INSTANTIATE_TEST_SUITE_P(Borders, FilterAtNameBorders, testing::ValuesIn(kBorderCases),
                         [](const testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

// Filter texts typed one after another: every step lists the rows it must keep. Each step narrows the previous
// step's match when it can, and must give what a search of the whole table gives.
struct TypingCase {
    const char* name;
    // Each step is the filter text and the rows it must keep in the table of FilterTable.
    std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>> steps;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterWhileTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(FilterWhileTyping, NarrowsToWhatTheWholeTableGives) {
    const PlayerTable stats = FilterTable();
    // Typing starts from the empty filter, whose match holds every row, so the first step already
    // has something to narrow.
    FilterMatch previous = MatchFilter(stats, FilterOfUtf8(""));
    for (const auto& [filter, kept] : GetParam().steps) {
        SCOPED_TRACE("filter '" + std::string(filter) + "'");
        const FilterMatch match = MatchFilter(stats, FilterOfUtf8(filter), previous);
        EXPECT_EQ(Plain(match.rows), kept);
        // The same filter is also searched without the previous match, so a wrong expectation in
        // the table can be told from a fault in narrowing.
        EXPECT_EQ(Kept(stats, filter), kept);
        previous = match;
    }
}

const TypingCase kTypingCases[] = {
    {"AppendLetters", {{"a", {0, 1, 3, 6}}, {"ar", {0, 1}}, {"art", {1}}, {"arth", {1}}}},
    {"PrependLetters", {{"r", {0, 1}}, {"ar", {0, 1}}, {"mar", {0}}}},
    {"LettersOnBothSides", {{"n", {3, 6}}, {"nn", {3}}, {"anna", {3}}, {"anna ", {3}}}},
    {"WidenAfterNarrowing", {{"art", {1}}, {"ar", {0, 1}}, {"a", {0, 1, 3, 6}}, {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}}}},
    {"NarrowToNothingAndBack", {{"bo", {2}}, {"box", {}}, {"boxe", {}}, {"bo", {2}}}},
    {"CaseOnlyChanges", {{"ar", {0, 1}}, {"AR", {0, 1}}, {"ARt", {1}}}},
    {"ReplacedFilter", {{"bob", {2}}, {"lena", {6}}, {"e", {3, 6}}}},
    {"CyrillicCapitals", {{"Ё", {4, 5}}, {"ЁЛ", {4}}, {"ёлка", {4}}}},
    {"SameFilterTwice", {{"e", {3, 6}}, {"e", {3, 6}}, {"ee", {3}}}},
    {"ThroughACharacterOutsideTheCodePage",
     {{"a", {0, 1, 3, 6}}, {"a\u00F6", {}}, {"a", {0, 1, 3, 6}}, {"ar", {0, 1}}}},
    {"OutsideTheCodePageFromTheStart", {{"\u00F6", {}}, {"\u00F6a", {}}, {"a", {0, 1, 3, 6}}}},
};

// Going from "art" back to "ar" must bring row 0 back, which the previous rows no longer hold. A
// filter outside the code page carries an empty lower-cased text, and "a" contains the empty text;
// judging by the text alone would narrow from its empty match and lose rows 0, 1, 3 and 6.
INSTANTIATE_TEST_SUITE_P(Typing, FilterWhileTyping, testing::ValuesIn(kTypingCases),
                         [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Random edits of the filter over a table of random names, some longer than the gaps a search
// runs across: every step equals a plain search of each name on its own.
TEST(FilterWhileTyping, RandomEditsMatchAPlainSearchOfEachName) {
    // The seed is fixed and the standard defines this generator's output, so a failing step comes
    // back on every run.
    std::mt19937 random(20061215);
    // Gives 0 to n - 1; n must not be zero, as it is the divisor.
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Few letters make hits frequent, and a and b in both cases exercise the folding. The blank is
    // there as a character like the others.
    constexpr std::string_view kLetters = "abcAB ";
    const auto letter = [&] { return kLetters[below(kLetters.size())]; };
    // Folding ASCII is enough for this alphabet, and doing it here keeps the expected rows
    // independent of the conversion under test.
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    PlayerTable stats;
    std::vector<std::string> lowerNames;
    for (int i = 0; i < 3000; ++i) {
        // About one name in ten has 150 to 449 characters; the others have 0 to 8, so empty names
        // occur too.
        std::string name(below(10) == 0 ? 150 + below(300) : below(9), ' ');
        for (char& c : name) c = letter();
        AddPlayer(stats, name, 0, 0, 0, "");
        // Kept in step with the table: the index here is the row number there.
        lowerNames.push_back(lower(name));
    }
    std::string filter;
    FilterMatch previous = MatchFilter(stats, FilterOfUtf8(filter));
    for (int step = 0; step < 400; ++step) {
        // Of the six outcomes, three append a letter, and one each clears, shortens or prepends.
        // Filters therefore grow often enough to narrow, yet regularly widen or start over.
        switch (below(6)) {
        case 0: filter.clear(); break;
        case 1:
            // Removing the last character of an empty string is undefined, so an empty filter
            // stays as it is in this step.
            if (!filter.empty()) filter.pop_back();
            break;
        case 2: filter.insert(filter.begin(), letter()); break;
        default: filter.push_back(letter()); break;
        }
        // Finding an empty text succeeds at position 0, so an empty filter expects every row,
        // empty names included.
        std::vector<std::uint32_t> expected;
        const std::string filterLower = lower(filter);
        for (std::size_t i = 0; i < lowerNames.size(); ++i)
            if (lowerNames[i].find(filterLower) != std::string::npos) expected.push_back(static_cast<std::uint32_t>(i));
        const FilterMatch match = MatchFilter(stats, FilterOfUtf8(filter), previous);
        // A failed comparison ends the test, since later steps would narrow from a match already
        // known to be wrong.
        ASSERT_EQ(Plain(match.rows), expected) << "step " << step << ", filter '" << filter << "'";
        ASSERT_EQ(match.filter.lower, filterLower);
        previous = match;
    }
}

// ---------------------------------------------------------------- The filter as typed

struct TypedFilterCase {
    const char* name;
    std::string_view typed; // UTF-8
    NameFilter expected;
};

void PrintTo(const TypedFilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterOfUtf8Of : public testing::TestWithParam<TypedFilterCase> {};

TEST_P(FilterOfUtf8Of, IsTheLowerCasedCodePageTextOrMatchesNoName) {
    const TypedFilterCase& c = GetParam();
    const NameFilter filter = FilterOfUtf8(c.typed);
    EXPECT_EQ(filter.kind, c.expected.kind);
    EXPECT_EQ(filter.lower, c.expected.lower);
    // An empty lower-cased text does not by itself mean that every name is kept: the empty filter
    // and the two failing kinds all have one, and only the kind tells them apart.
    EXPECT_EQ(filter.matchesNoName(), c.expected.kind != NameFilter::Kind::Bytes);
}

constexpr NameFilter::Kind kBytes = NameFilter::Kind::Bytes;
constexpr NameFilter::Kind kUnrepresentable = NameFilter::Kind::Unrepresentable;
constexpr NameFilter::Kind kMalformed = NameFilter::Kind::MalformedUtf8;

const TypedFilterCase kTypedFilterCases[] = {
    {"Empty", "", {kBytes, ""}},
    {"LatinLowerCased", "MaRk", {kBytes, "mark"}},
    {"BlanksKept", " a ", {kBytes, " a "}},
    {"QuestionMarkIsItself", "?", {kBytes, "?"}},
    {"CyrillicCapitalYo", "Ё", {kBytes, "\xB8"}},
    {"CyrillicWord", "ЁжИК", {kBytes, "\xB8\xE6\xE8\xEA"}},
    {"CapitalDje", "Ђ", {kBytes, "\x90"}},
    {"EuroSign", "€", {kBytes, "\x88"}},
    {"NoBreakSpace", "\u00A0", {kBytes, "\xA0"}},
    {"LatinSmallOWithDiaeresis", "ö", {kUnrepresentable, ""}},
    {"HanAfterCyrillic", "Ёж漢", {kUnrepresentable, ""}},
    {"Emoji", "a\U0001F600", {kUnrepresentable, ""}},
    {"LoneContinuationByte", "\x80", {kMalformed, ""}},
    {"TruncatedSequence", "ab\xD0", {kMalformed, ""}},
    {"OverlongSlash", "\xC0\xAF", {kMalformed, ""}},
    {"MalformedAfterUnrepresentable", "漢\xFF", {kMalformed, ""}},
};

// Malformed input outranks a character the code page lacks: in "漢\xFF" the Han character comes
// first, yet the result is malformed, so the conversion cannot settle the kind at the first
// character it is unable to map. Characters that do fit become one byte each.
INSTANTIATE_TEST_SUITE_P(Texts, FilterOfUtf8Of, testing::ValuesIn(kTypedFilterCases),
                         [](const testing::TestParamInfo<TypedFilterCase>& info) {
                             return std::string(info.param.name);
                         });

// A name made only of question marks, or holding one, is no match for a character the code page lacks.
TEST(FilterOfUtf8, CharacterOutsideTheCodePageMatchesNoQuestionMark) {
    PlayerTable stats;
    AddPlayer(stats, "Who?", 0, 0, 0, "?");
    AddPlayer(stats, "?", 0, 0, 0, "");
    AddPlayer(stats, "\xB8\xE6?", 0, 0, 0, "");
    // A conversion that puts a question mark in place of what it cannot map would turn "ö" into
    // "?" and keep all three rows.
    for (const std::string_view typed : {"ö", "?ö", "漢", "Ёж漢"})
        EXPECT_EQ(Kept(stats, typed), std::vector<std::uint32_t>{}) << typed;
    // A question mark that was really typed is an ordinary character and is found at the end of
    // each name.
    EXPECT_EQ(Kept(stats, "?"), (std::vector<std::uint32_t>{0, 1, 2}));
}

// A match of many rows is given one large block at once (written a huge page at a time in fresh memory), whether
// the filter keeps every row or searches them; a match of a few thousand rows stays on the heap.
TEST(MatchFilterRoom, ManyRowsTakeALargeBlockAtOnce) {
    for (const std::size_t players : {std::size_t{1000}, std::size_t{70'000}}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        PlayerTable stats;
        // Every name is "p", so both filters keep all rows: the empty one without having to
        // search, the other by finding a hit in each name.
        for (std::size_t i = 0; i < players; ++i) AddPlayer(stats, "p", 0, 0, 0, "");
        // 256 KiB divided by four bytes a row is 65,536 rows, so 1,000 players fall below the
        // limit and 70,000 above it.
        const bool many = players >= (std::size_t{256} << 10) / sizeof(std::uint32_t);
        for (const char* typed : {"", "p"}) {
            const FilterMatch match = MatchFilter(stats, FilterOfUtf8(typed));
            ASSERT_EQ(match.rows.size(), players) << "filter '" << typed << "'";
            // Capacity is compared, not size, because the room reserved is the point. The equality
            // works both ways: a small match that took a large block would fail as well.
            EXPECT_EQ(match.rows.capacity() * sizeof(std::uint32_t) >= varkon::players::kLargeBlockBytes, many)
                << "filter '" << typed << "'";
        }
    }
}

// ---------------------------------------------------------------- Narrowing only within one table

// How a match made over one table reaches the search of another one.
struct StampCase {
    const char* name;
    // Receives the first table by reference so that it can grow it or move out of it; it runs
    // after the earlier match was made, which is what leaves that match out of date.
    std::function<PlayerTable(PlayerTable&)> later; // the table searched later, made from the first one
    std::vector<std::uint32_t> kept;                // what "ab" keeps in it
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

class NarrowingStamp : public testing::TestWithParam<StampCase> {};

// The first table's "a" keeps row 0 only; narrowing over those rows would give any later table that row or
// none, where a search of the later table keeps the rows listed.
TEST_P(NarrowingStamp, AMatchFromAnotherTableIsNotNarrowed) {
    PlayerTable first;
    AddPlayer(first, "ab", 0, 0, 0, "");
    AddPlayer(first, "zz", 0, 0, 0, "");
    const FilterMatch previous = MatchFilter(first, FilterOfUtf8("a"));
    // Confirms the starting point, as the cases prove nothing if the earlier match did not hold
    // row 0 alone.
    ASSERT_EQ(Plain(previous.rows), std::vector<std::uint32_t>{0});
    const PlayerTable later = GetParam().later(first);
    const FilterMatch match = MatchFilter(later, FilterOfUtf8("ab"), previous);
    EXPECT_EQ(Plain(match.rows), GetParam().kept);
    // The new match must carry the identity and size of the table just searched, or the next step
    // could not tell whether it may narrow.
    EXPECT_EQ(match.tableIdentity, later.identity());
    EXPECT_EQ(match.tableSize, later.size());
}

const StampCase kStampCases[] = {
    {"OtherTableOfTheSameSize",
     [](PlayerTable&) {
         PlayerTable other;
         AddPlayer(other, "zz", 0, 0, 0, "");
         AddPlayer(other, "ab", 0, 0, 0, "");
         return other;
     },
     {1}},
    {"SameTableGrown",
     [](PlayerTable& first) {
         AddPlayer(first, "abc", 0, 0, 0, "");
         return std::move(first);
     },
     {0, 2}},
    {"CopyGrown",
     [](PlayerTable& first) {
         PlayerTable copy = first;
         AddPlayer(copy, "xab", 0, 0, 0, "");
         return copy;
     },
     {0, 2}},
    {"SameTableMovedNarrows", [](PlayerTable& first) { return std::move(first); }, {0}},
};

// Identity and size together decide. Another table of the same size differs in identity; a grown
// one keeps its identity but goes from 2 rows to 3, and narrowing would miss row 2. A moved table
// keeps both, so the earlier rows still hold for it.
INSTANTIATE_TEST_SUITE_P(Tables, NarrowingStamp, testing::ValuesIn(kStampCases),
                         [](const testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

TEST(TableIdentity, NewAndCopiedTablesDifferAndAMoveKeepsIt) {
    PlayerTable a;
    PlayerTable b;
    EXPECT_NE(a.identity(), b.identity());
    const std::uint64_t before = a.identity();
    AddPlayer(a, "x", 0, 0, 0, "");
    EXPECT_EQ(a.identity(), before) << "players are appended; the size tells the tables apart";
    // A copy can grow separately from its source, so sharing an identity would let two different
    // tables of equal size pass for one.
    const PlayerTable copy = a;
    EXPECT_NE(copy.identity(), a.identity());
    const PlayerTable moved = std::move(a);
    EXPECT_EQ(moved.identity(), before);
    // The moved-from table is read on purpose: it must take a new identity, since matches stamped
    // with the old one now belong to the table that received the players.
    EXPECT_NE(a.identity(), before) << "the moved-from table is another one";
    b = moved;
    // Assigning over an existing table counts as copying too, so b takes neither the identity of
    // its source nor a shared one.
    EXPECT_NE(b.identity(), moved.identity());
}

// ---------------------------------------------------------------- The plain filter of the tests

struct PassCase {
    const char* name;
    std::string_view filterLower, nameLower;
    bool passes;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class PassesFilterOf : public testing::TestWithParam<PassCase> {};

TEST_P(PassesFilterOf, MatchesBytes) {
    const PassCase& c = GetParam();
    // The reference filter does no folding: both texts have to arrive lower-cased, which is why
    // "B" is not found in "bob".
    EXPECT_EQ(PassesFilter(c.filterLower, c.nameLower), c.passes);
}

const PassCase kPassCases[] = {
    {"EmptyFilterEmptyName", "", "", true}, {"EmptyFilter", "", "bob", true},   {"EmptyName", "b", "", false},
    {"Prefix", "bo", "bob", true},          {"Suffix", "ob", "bob", true},      {"Whole", "bob", "bob", true},
    {"Longer", "bobb", "bob", false},       {"CaseMatters", "B", "bob", false}, {"Nul", "\0"sv, "a\0b"sv, true},
};

// The sv suffix keeps the NUL as part of the text; as a plain literal "\0" would arrive empty and
// pass for another reason.
INSTANTIATE_TEST_SUITE_P(Texts, PassesFilterOf, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Comparisons

struct TextCase {
    const char* name;
    std::string_view a, b;
    // Exactly -1, 0 or 1, as the test compares the value and not just its sign.
    int expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareTextOf : public testing::TestWithParam<TextCase> {};

TEST_P(CompareTextOf, OrdersUnsignedBytesWithEmptyLast) {
    const TextCase& c = GetParam();
    EXPECT_EQ(CompareText(c.a, c.b), c.expected);
    // Swapping the arguments must flip the sign, so each row covers both directions and an order
    // that contradicts itself is caught.
    EXPECT_EQ(CompareText(c.b, c.a), -c.expected);
}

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

// The rows with high bytes fail if characters are compared as signed, where \x80 would come before
// \x7F. A shorter text comes before a longer one it begins, "ab" before "abc", but the empty text
// is the exception and follows everything, even \xFF and a lone NUL.
INSTANTIATE_TEST_SUITE_P(Texts, CompareTextOf, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct ItemsCase {
    const char* name;
    RowTexts a, b;
    int column;
    // Negative when a belongs above b in the list, so for number columns it goes with the greater
    // value.
    int expected;
};

void PrintTo(const ItemsCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareItemsOf : public testing::TestWithParam<ItemsCase> {};

TEST_P(CompareItemsOf, UsesTheColumnsRule) {
    const ItemsCase& c = GetParam();
    EXPECT_EQ(CompareItems(c.a, c.b, c.column), c.expected);
    EXPECT_EQ(CompareItems(c.b, c.a, c.column), -c.expected);
}

constexpr RowTexts Cells(std::string_view name, std::string_view karma = {}, std::string_view kills = {},
                         std::string_view fame = {}, std::string_view guild = {}) {
    // Cells left out are empty, which for the number columns means a text that holds no number.
    return RowTexts{name, karma, kills, fame, guild};
}

// With kAnna this gives opposite answers by column: Anna leads by karma, 7 against -12, and Bob by
// kills and fame. Fame 1500 against 16 also separates value from text, since as text "16" is the
// greater.
const RowTexts kBob{"Bob", "-12", "3", "1500", ""};
const RowTexts kAnna{"Anna", "7", "0", "16", "Knights"};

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

// "$10" comes before " 15", so it has to count as more than 15: it is read as hexadecimal 16. A
// text that gives no number, such as "x", "12 " or 2147483648, one past the limit, makes the pair
// equal instead of counting as zero. The pair of limits fails for a comparison by 32-bit
// subtraction, which would overflow. Column numbers outside 0 to 4 also make the rows equal.
INSTANTIATE_TEST_SUITE_P(Rows, CompareItemsOf, testing::ValuesIn(kItemsCases),
                         [](const testing::TestParamInfo<ItemsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Sorting

struct Player {
    // The defaults let a case give just the leading fields, as in {"b"} or {"", 1}.
    std::string name{};
    std::int32_t karma = 0;
    std::int32_t kills = 0;
    std::int32_t fame = 0;
    std::string guild{};
};

PlayerTable TableOf(const std::vector<Player>& players) {
    PlayerTable stats;
    for (const Player& p : players) AddPlayer(stats, p.name, p.karma, p.kills, p.fame, p.guild);
    return stats;
}

std::vector<std::uint32_t> AllRows(const PlayerTable& stats) {
    std::vector<std::uint32_t> rows(stats.size());
    // With every row listed in table order, a position in the result is also the player's number,
    // which lets the tests below read the order directly.
    for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
    return rows;
}

std::vector<std::uint32_t> Sort(const std::vector<Player>& players, int column) {
    const PlayerTable stats = TableOf(players);
    return SortedOrder(stats, AllRows(stats), column);
}

struct SortCase {
    const char* name;
    std::vector<Player> rows;
    int column;
    // Row numbers from the top of the sorted list down.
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

// The fields disagree on purpose. Karma 12, 5, -3 gives 2, 0, 1; fame 2, 1, 0 gives 1, 2, 0; kills
// are all 1 and so leave the order alone. Row 1 has neither name nor guild and comes last in both
// text columns.
const std::vector<Player> kMixed = {
    {"bob", 5, 1, 0, "Knights"},
    {"", -3, 1, 2, ""},
    {"Alice", 12, 1, 1, "aces"},
};

const SortCase kSortCases[] = {
    {"KarmaGreatestFirst", kMixed, KarmaColumn, {2, 0, 1}},
    {"NameEmptyLast", kMixed, NameColumn, {2, 0, 1}},
    {"GuildlessLast", kMixed, GuildColumn, {2, 0, 1}},
    {"FameGreatestFirst", kMixed, FameColumn, {1, 2, 0}},
    {"AllKillsEqualKeepOrder", kMixed, KillsColumn, {0, 1, 2}},
    {"NoColumnKeepsOrder", kMixed, -1, {0, 1, 2}},
    {"ColumnFiveKeepsOrder", kMixed, 5, {0, 1, 2}},
    {"Empty", {}, NameColumn, {}},
    {"EqualNamesKeepPageOrder", {{"b"}, {"A"}, {"B"}, {"a"}}, NameColumn, {1, 3, 0, 2}},
    {"EqualNumbersKeepPageOrder", {{"", 1}, {"", 2}, {"", 1}, {"", 2}}, KarmaColumn, {1, 3, 0, 2}},
    {"EmptyGuildsKeepPageOrder", {{"a", 0, 0, 0, ""}, {"b", 0, 0, 0, "z"}, {"c", 0, 0, 0, ""}}, GuildColumn, {1, 0, 2}},
    {"NumberValueNotText", {{"", 9}, {"", 16}, {"", 100}, {"", 0}}, KarmaColumn, {2, 1, 0, 3}},
    {"NumberLimits", {{"", -2147483647 - 1}, {"", 2147483647}, {"", -1}, {"", 0}}, KarmaColumn, {1, 3, 2, 0}},
    {"NegativeNumbers", {{"", 0, -5}, {"", 0, -12}, {"", 0, -3}}, KillsColumn, {2, 0, 1}},
};

// Equal keys keep their given order: "b", "A", "B", "a" fold to b, a, b, a, which gives 1, 3, 0,
// 2. Karma 9, 16, 100, 0 gives 2, 1, 0, 3, whereas sorting by text would put 9 on top. The lowest
// number is written as a subtraction because 2147483648 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Rows, SortedOrderOf, testing::ValuesIn(kSortCases),
                         [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Players whose texts stress the text keys: shared prefixes of eight bytes and more, NUL and
// high bytes, case pairs; and numbers at the limits.
std::vector<Player> VariedPlayers() {
    // Texts with a NUL at the end or inside are built with an explicit length, as the constructor
    // without one would stop at the NUL and make them equal to shorter texts.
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
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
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
    const std::vector<std::int32_t> numbers = {
        0, -1, 1, 2147483647, -2147483647 - 1, 12, 5, -3, 5, 5, 16, 16, -1, 1, -2147483647 - 1, 7, 0, 1500, 3, -12,
    };
    std::vector<Player> players;
    // There are 36 texts and 20 numbers, so 108 players name each text three times and ties are
    // certain. The steps 7 and 11 share no factor with 20, nor 5 with 36, so each column runs
    // through its whole list while pairing the values differently. Player 0 gets the first name,
    // karma 0, kills 2147483647, fame 12 and guild "a".
    for (std::size_t i = 0; i < 3 * texts.size(); ++i)
        players.push_back(Player{texts[i % texts.size()], numbers[i % numbers.size()],
                                 numbers[(i * 7 + 3) % numbers.size()], numbers[(i * 11 + 5) % numbers.size()],
                                 texts[(i * 5 + 1) % texts.size()]});
    return players;
}

class SortAgreement : public testing::TestWithParam<int> {};

TEST_P(SortAgreement, OrderIsAStablePermutationUnderCompareItems) {
    const int column = GetParam();
    const PlayerTable stats = TableOf(VariedPlayers());
    const std::vector<std::uint32_t> order = SortedOrder(stats, AllRows(stats), column);
    ASSERT_EQ(order.size(), stats.size());
    std::vector<std::uint32_t> sorted = order;
    // Sorted by number, the order must read 0, 1, 2 and so on; a row lost or given twice shows up
    // as a gap. Without this check a result that repeats one row could pass some of the
    // comparisons below.
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "not a permutation";
    // Every pair is compared, not just neighbours, so a misplaced row is reported against each row
    // it conflicts with. For 108 rows that is 5,778 pairs.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const int result = CompareItems(varkon::reference::RowTextsOf(stats[order[i]]),
                                            varkon::reference::RowTextsOf(stats[order[j]]), column);
            EXPECT_LE(result, 0) << "rows " << order[i] << " and " << order[j] << " out of order";
            if (result == 0) {
                // The rows went in by ascending number, so among equals the smaller number has to
                // come first; this is the stability check.
                EXPECT_LT(order[i], order[j]) << "equal rows " << order[i] << " and " << order[j] << " swapped";
            }
        }
}

// -1 and 5 are no columns, so all rows compare equal and the order must come out untouched.
INSTANTIATE_TEST_SUITE_P(Columns, SortAgreement, testing::Values(-1, 0, 1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             // A test name cannot hold a minus sign, so the negative value gets a
                             // word.
                             return info.param < 0 ? std::string("None") : "Column" + std::to_string(info.param);
                         });

// Tables of many rows whose texts share their first bytes, so that the rows spread by the first two bytes meet in
// runs of every size (sorted by insertion, by comparison or by byte passes), and whose texts repeat, share eight-byte
// prefixes and differ after them, hold empty texts and Latin and Cyrillic case pairs.
struct RunCase {
    const char* name;
    std::size_t rows;
    // Choosing from a short list makes the rows repeat texts, and the repeats are what tests
    // stability.
    std::vector<std::string> texts; // each row takes one of these, chosen at random
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class SortedRuns : public testing::TestWithParam<RunCase> {};

TEST_P(SortedRuns, AgreeWithAPlainStableSort) {
    const RunCase& c = GetParam();
    // A fixed seed gives each case the same table on every run.
    std::mt19937 random(20261215);
    std::vector<Player> players;
    for (std::size_t i = 0; i < c.rows; ++i) {
        Player player;
        player.name = c.texts[random() % c.texts.size()];
        player.guild = c.texts[random() % c.texts.size()];
        players.push_back(player);
    }
    const PlayerTable stats = TableOf(players);
    for (const int column : {NameColumn, GuildColumn}) {
        std::vector<std::uint32_t> expected = AllRows(stats);
        // The expected order comes from the standard stable sort over the plain comparison, which
        // uses none of the keys or runs of the sort under test.
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return CompareItems(varkon::reference::RowTextsOf(stats[a]), varkon::reference::RowTextsOf(stats[b]),
                                column) < 0;
        });
        EXPECT_EQ(SortedOrder(stats, AllRows(stats), column), expected) << "column " << column;
        // The order is written into room supplied by the caller, one entry for each row, so the
        // vector needs its full size beforehand.
        std::vector<std::uint32_t> oneThread(stats.size());
        WriteSortedOrder(stats, AllRows(stats), column, oneThread, {}, varkon::list::SortThreads::One);
        // The thread choice may change the speed but not the order; both results are held against
        // the same expected rows.
        EXPECT_EQ(oneThread, expected) << "column " << column << " on one thread";
    }
}

// Texts made of a fixed beginning and every combination of the given endings.
std::vector<std::string> Combined(const std::string& beginning, const std::vector<std::string>& first,
                                  const std::vector<std::string>& second) {
    std::vector<std::string> texts;
    // The result has first times second entries. Two lists of the eleven case endings give 121
    // texts, and as both hold an empty ending, the bare beginning is among them.
    for (const std::string& a : first)
        for (const std::string& b : second) texts.push_back(beginning + a + b);
    return texts;
}

// texts and an empty one.
std::vector<std::string> WithEmpty(std::vector<std::string> texts) {
    texts.emplace_back();
    return texts;
}

// Neighbours fold to the same letter, so texts that differ in bytes compare equal and must keep
// their order. This has to stand above kRunCases, which reads it during start-up: objects at
// namespace scope in one source file are initialised in the order they are defined.
const std::vector<std::string> kCasePairs = {"a", "A", "z", "Z", "\xB8", "\xA8", "\xE5", "\xC5", "\xFF", "\xDF", ""};

const RunCase kRunCases[] = {
    {"ShortRunsOfCasePairs", 40, Combined("ab", kCasePairs, kCasePairs)},
    {"MiddleRunsOfCasePairs", 3000, Combined("ab", kCasePairs, kCasePairs)},
    {"LongRunOfCasePairs", 20000, Combined("\xB8\xE6", kCasePairs, kCasePairs)},
    {"SharedEightBytePrefixes", 6000, Combined("Knights ", kCasePairs, {"", "x", "X", "xy", "\xB8\xA8"})},
    {"IdenticalLongGuildsAndEmpties",
     9000,
     {"\xC1\xF0\xE0\xF2\xF1\xF2\xE2\xEE \xD1\xF2\xE0\xEB\xE8", "", "Order of Dawn", "ORDER OF DAWN"}},
    {"OneLongTextInEveryCase", 5000, {"Rycari Nochi", "rycari nochi", "RYCARI NOCHI", "Rycari nochI"}},
    {"NulBytesWhereShorterTextsEnd",
     4000,
     {std::string("ab", 2), std::string("ab\0", 3), std::string("ab\0\0", 4), std::string("ab\0c", 4),
      std::string("abcdefgh", 8), std::string("abcdefgh\0", 9), std::string("abcdefgh\0\0x", 11), std::string("\0", 1),
      std::string("\0\0", 2), std::string("\0a", 2), "ABCDEFGH", "AB"}},
    {"TextsAgreeingInSixteenBytes", 6000,
     Combined("Brotherhood of t", kCasePairs, {"", "he", "HE", std::string("\0", 1), "he Long Night"})},
    {"ManyRowsSharedByTwoThreads", 120000,
     WithEmpty(Combined("", kCasePairs, Combined("\xF0", kCasePairs, {"", "x", "\xC0\xC0\xC0\xC0\xC0\xC0\xC0\xC0x"})))},
};

// "Knights " fills eight bytes and "Brotherhood of t" sixteen, so those texts are decided after
// one or two full eight-byte steps. In the NUL case "ab" and "ab\0" differ in length alone, and a
// key padded with zeros cannot tell them apart. The largest case draws 120,000 rows from 364
// texts: 11 times 33, and the empty one.
INSTANTIATE_TEST_SUITE_P(Runs, SortedRuns, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The order is of positions in the rows given, which are any players of the table in any order.
TEST(SortedOrder, SortsTheGivenRowsAndGivesTheirPositions) {
    const PlayerTable stats = TableOf(kMixed);
    const std::vector<std::uint32_t> rows = {1, 2, 0};
    // The rows 1, 2, 0 have karma -3, 12, 5. The greatest is at position 1, then 2, then 0, so the
    // result is 1, 2, 0; as player numbers it would have been 2, 0, 1.
    EXPECT_EQ(SortedOrder(stats, rows, KarmaColumn), (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_EQ(SortedOrder(stats, rows, NameColumn), (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_EQ(SortedOrder(stats, rows, FameColumn), (std::vector<std::uint32_t>{0, 1, 2}));
    const std::vector<std::uint32_t> two = {0, 2};
    // A part of the table is enough: "aces" at position 1 comes before "Knights" at position 0,
    // and the result has two entries, not three.
    EXPECT_EQ(SortedOrder(stats, two, GuildColumn), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(SortedOrder(stats, {}, NameColumn), std::vector<std::uint32_t>{});
}

// An edited name sorts as edited, and is asked for once per row and only for the name column.
TEST(SortedOrder, NameFromTheGivenTextsReadOncePerRow) {
    const PlayerTable stats = TableOf(kMixed);
    const std::vector<std::uint32_t> rows = AllRows(stats);
    std::vector<int> reads(stats.size(), 0);
    const NameText nameOf = [&](std::uint32_t player) -> std::string_view {
        // The argument is a player number in the table. The checked access throws if the sort asks
        // for a player that does not exist.
        ++reads.at(player);
        return player == 0 ? "ZED" : stats[player].name;
    };
    // The names are now "ZED", "" and "Alice", so Alice leads and the empty one stays last. The
    // capitals fold, so a replaced name follows the same rules as one from the table.
    EXPECT_EQ(SortedOrder(stats, rows, NameColumn, nameOf), (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(reads, (std::vector<int>{1, 1, 1}));
    const NameText renamed = [](std::uint32_t player) -> std::string_view { return player == 2 ? "zz" : "b"; };
    // Players 0 and 1 are both "b" and keep their order ahead of "zz"; the table's own names would
    // have given 2, 0, 1.
    EXPECT_EQ(SortedOrder(stats, rows, NameColumn, renamed), (std::vector<std::uint32_t>{0, 1, 2}));
    for (const int column : {KarmaColumn, KillsColumn, FameColumn, GuildColumn}) {
        // The counts are cleared for each column, so one column's reads cannot be blamed on the
        // next.
        reads.assign(stats.size(), 0);
        SortedOrder(stats, rows, column, nameOf);
        EXPECT_EQ(reads, (std::vector<int>{0, 0, 0})) << "column " << column;
    }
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
    AddPlayer(stats, "\xC2\xE0\xF0\xF5\xE0\xED", -12, 3, 1500, "Knights");
    // The name comes back in the table's own code page bytes, with no conversion to UTF-8, and a
    // number of no column gives an empty text.
    EXPECT_EQ(ColumnText(stats.front(), GetParam().column), GetParam().expected);
}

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

// ---------------------------------------------------------------- The column table

struct SpecCase {
    const char* name;
    int column;
    std::string_view caption;
    std::string_view commandName;
    // Empty for the text columns; for the others it is the value the column must read from the
    // player added in the test.
    std::optional<std::int32_t> number;
};

void PrintTo(const SpecCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnSpecOf : public testing::TestWithParam<SpecCase> {};

TEST_P(ColumnSpecOf, NamesAndReadsTheColumn) {
    const SpecCase& c = GetParam();
    PlayerTable stats;
    AddPlayer(stats, "\xC2\xE0\xF0\xF5\xE0\xED", -12, 3, 1500, "Knights");
    const ColumnSpec& spec = kColumns.at(static_cast<std::size_t>(c.column));
    // The column number is used as the index just above, so this holds the table to the order of
    // the ids: an entry moved without its id fails here.
    EXPECT_EQ(spec.id, c.column);
    EXPECT_EQ(spec.caption, c.caption);
    EXPECT_EQ(spec.name, c.commandName);
    // Looking the command name up must lead back to the same column, which also fails if an
    // earlier entry has taken the same name.
    EXPECT_EQ(ColumnNamed(c.commandName), c.column);
    EXPECT_EQ(IsNumberColumn(c.column), c.number.has_value());
    // This has to stop the test, because the reader is called below and calling a null one would
    // end the whole run.
    ASSERT_EQ(spec.number != nullptr, c.number.has_value());
    if (c.number) {
        EXPECT_EQ(spec.number(stats.front()), *c.number);
    }
}

const SpecCase kSpecCases[] = {
    {"Name", NameColumn, "Имя", "name", std::nullopt},        {"Karma", KarmaColumn, "Карма", "karma", -12},
    {"Kills", KillsColumn, "Убийства", "kills", 3},           {"Fame", FameColumn, "Известность", "fame", 1500},
    {"Guild", GuildColumn, "Гильдия", "guild", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Columns, ColumnSpecOf, testing::ValuesIn(kSpecCases),
                         [](const testing::TestParamInfo<SpecCase>& info) { return std::string(info.param.name); });

TEST(ColumnNamed, OnlyExactNames) {
    // Near misses are refused: other capitals, a trailing blank, a plural, a column's digit, and
    // the caption's word in place of the command name.
    for (const std::string_view text : {"", "Name", "NAME", "name ", "0", "1", "guilds", "имя"})
        EXPECT_EQ(ColumnNamed(text), std::nullopt) << text;
    // Numbers outside the table are simply no number columns; the question must be answerable for
    // them without reading past the table's ends.
    for (const int column : {-1, 5, 1000}) EXPECT_FALSE(IsNumberColumn(column)) << column;
}

} // namespace
