// SPDX-License-Identifier: MIT
#include "players/player_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using varkon::players::AddStat;
using varkon::players::StatNumber;
using varkon::players::Stats;
using varkon::players::TStat;
using namespace std::string_view_literals;

// Checks a player table by adding players through AddStat and reading them back from Stats. Each
// row of cases spells out both the arguments and the derived results, a lower-cased name and the
// decimal text of each number, so ExpectOnePlayer compares against literals and not against a
// second calculation. The same rows run twice, once with bare integers and once with ready-made
// texts, and must give equal tables. The plain tests then cover what one player can't show:
// growth, call order, duplicates, offsets into the joined lower-cased names, and a copy that
// outlives its source.
struct AddStatCase {
    const char* name;
    std::string_view playerName;
    std::int32_t karma, kills, fame;
    std::string_view guild;
    std::string_view nameLower;
    std::string_view karmaText, killsText, fameText;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is shown by its
// name and not as a dump of the struct's bytes.
void PrintTo(const AddStatCase& c, std::ostream* os) {
    *os << c.name;
}

class AddStatFills : public testing::TestWithParam<AddStatCase> {};

// The table holds exactly the case's player, every field as the case writes it out.
void ExpectOnePlayer(const Stats& stats, const AddStatCase& c) {
    // Stops here on a wrong size, so that index 0 is not read from an empty table. ASSERT leaves
    // only this helper, not the calling test, which is why callers do nothing after it.
    ASSERT_EQ(stats.size(), 1u);
    const TStat& s = stats[0];
    EXPECT_EQ(s.Name, c.playerName);
    EXPECT_EQ(s.NameLower, c.nameLower);
    EXPECT_EQ(s.Karma, c.karma);
    EXPECT_EQ(s.KarmaText, c.karmaText);
    EXPECT_EQ(s.Kills, c.kills);
    EXPECT_EQ(s.KillsText, c.killsText);
    EXPECT_EQ(s.Fame, c.fame);
    EXPECT_EQ(s.FameText, c.fameText);
    EXPECT_EQ(s.Guild, c.guild);
}

TEST_P(AddStatFills, EveryFieldFromItsSource) {
    const AddStatCase& c = GetParam();
    Stats stats;
    // Bare integers carry no text, so the expected texts must come from AddStat's own conversion.
    AddStat(stats, std::string(c.playerName), c.karma, c.kills, c.fame, std::string(c.guild));
    ExpectOnePlayer(stats, c);
}

// The page parser hands over the number cells that already are decimal texts; the table keeps them as given.
TEST_P(AddStatFills, EveryFieldWhenTheDecimalTextsAreGiven) {
    const AddStatCase& c = GetParam();
    // Named locals keep the characters alive through the AddStat call, whichever way StatNumber
    // refers to them.
    const std::string karmaText(c.karmaText), killsText(c.killsText), fameText(c.fameText);
    Stats stats;
    AddStat(stats, std::string(c.playerName), StatNumber{c.karma, karmaText}, StatNumber{c.kills, killsText},
            StatNumber{c.fame, fameText}, std::string(c.guild));
    ExpectOnePlayer(stats, c);
}

// Lower-casing works on single bytes and has no one offset: 0xCB becomes 0xEB (plus 0x20), 0xA8
// becomes 0xB8 (plus 0x10) and 0xB2 becomes 0xB3. INT32_MIN is here because its magnitude does not
// fit in an int32_t, so a conversion that negates first would overflow. The sv suffix keeps all
// three bytes of the name with a NUL in it; a plain literal would end at the NUL.
const AddStatCase kAddStatCases[] = {
    {"Bob", "Bob", -12, 3, 1500, "", "bob", "-12", "3", "1500"},
    {"Anna", "Anna", 7, 0, 16, "Knights", "anna", "7", "0", "16"},
    {"NegativeFive", "ARTHUR", -5, 10, 0, "&nbsp;", "arthur", "-5", "10", "0"},
    {"Limits", "Max", INT32_MIN, INT32_MAX, 0, "G", "max", "-2147483648", "2147483647", "0"},
    {"Cyrillic", "\xA8\xCB\xCA\xC0 \xCC\xE0\xF0\xE8\xFF", 1, 2, 3, "\xD1\xF2\xF0\xE0\xE6\xE8",
     "\xB8\xEB\xEA\xE0 \xEC\xE0\xF0\xE8\xFF", "1", "2", "3"},
    {"OtherCapitals", "\x80\x8A\xA5\xB2", 0, 0, 0, "", "\x90\x9A\xB4\xB3", "0", "0", "0"},
    {"EmptyName", "", 100, -100, 10, "", "", "100", "-100", "10"},
    {"NulInName", "A\0B"sv, 1, 1, 1, "", "a\0b"sv, "1", "1", "1"},
    {"TwelveBytes", "Kingsbridger", 123456, 7, 89, "Round Table", "kingsbridger", "123456", "7", "89"},
    {"SixteenBytes", "Sir Lancelot Lac", 1, 2, 3, "Knights of Camelot", "sir lancelot lac", "1", "2", "3"},
    {"LongerThanSixteen", "Sir Lancelot du Lac the Younger", 4, 5, 6, "Knights of the Round Table",
     "sir lancelot du lac the younger", "4", "5", "6"},
};

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Players, AddStatFills, testing::ValuesIn(kAddStatCases),
                         [](const testing::TestParamInfo<AddStatCase>& info) { return std::string(info.param.name); });

// Enough players for the table's buffers to grow past the size from which they are mapped apart.
TEST(AddStat, KeepsEveryPlayerOfALargeTable) {
    // The names alone come to about 2.9 million bytes: 14 for the prefix and one to six digits for
    // each player. The largest fame, 149999 * 3 = 449997, stays far inside int32_t.
    constexpr int kPlayers = 150'000;
    Stats stats;
    for (int i = 0; i < kPlayers; ++i)
        AddStat(stats, "Player Number " + std::to_string(i), -i, i % 1000, i * 3, i % 2 == 0 ? "Even Guild" : "");
    ASSERT_EQ(stats.size(), static_cast<std::size_t>(kPlayers));
    for (int i = 0; i < kPlayers; ++i) {
        const TStat s = stats[static_cast<std::size_t>(i)];
        ASSERT_EQ(s.Name, "Player Number " + std::to_string(i));
        ASSERT_EQ(s.NameLower, "player number " + std::to_string(i));
        // Player 0 is a case apart because -0 is plain 0, whose text has no sign.
        ASSERT_EQ(s.KarmaText, i == 0 ? "0" : "-" + std::to_string(i));
        ASSERT_EQ(s.Kills, i % 1000);
        ASSERT_EQ(s.FameText, std::to_string(i * 3));
        ASSERT_EQ(s.Guild, i % 2 == 0 ? "Even Guild" : "");
    }
}

TEST(AddStat, AppendsInCallOrderAndKeepsDuplicates) {
    Stats stats;
    AddStat(stats, "Bob", 1, 2, 3, "G");
    AddStat(stats, "Anna", 4, 5, 6, "");
    AddStat(stats, "Bob", 7, 8, 9, "H");
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].Name, "Bob");
    EXPECT_EQ(stats[0].Karma, 1);
    EXPECT_EQ(stats[0].Guild, "G");
    EXPECT_EQ(stats[1].Name, "Anna");
    EXPECT_EQ(stats[1].FameText, "6");
    EXPECT_EQ(stats[2].Name, "Bob");
    EXPECT_EQ(stats[2].Karma, 7);
    EXPECT_EQ(stats[2].Guild, "H");
}

// Players of every shape one after another: each keeps its own texts, and the lower-cased names lie end to
// end in table order.
TEST(Stats, EveryPlayerKeepsItsTextsAmongMany) {
    struct Source {
        std::string name, lower, guild;
        std::int32_t karma;
    };
    std::vector<Source> sources;
    for (int i = 0; i < 500; ++i) {
        // Both length and letter vary with i: 27 gives four letters B, so the name is "BBBBx" and
        // its lower form "bbbbx". Multiples of 23 give an empty stem and the name "x", so
        // duplicates occur too.
        const std::string stem(static_cast<std::size_t>(i % 23), static_cast<char>('A' + i % 26));
        // Karma runs from -1000000 at i = 0 to 2951581 at i = 499 and turns positive at i = 127.
        // Kills take the negated value, so both columns see both signs.
        sources.push_back({stem + "x", std::string(stem.size(), static_cast<char>('a' + i % 26)) + "x",
                           i % 3 == 0 ? "" : "G" + std::to_string(i), i * 7919 - 1000000});
    }
    // An empty last player adds no bytes to the joined names, so its start offset equals the end
    // offset.
    sources.push_back({"", "", "", 0});
    Stats stats;
    for (const Source& s : sources)
        AddStat(stats, s.name, s.karma, -s.karma, static_cast<std::int32_t>(sources.size()), s.guild);
    ASSERT_EQ(stats.size(), sources.size());
    std::string allLower;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const TStat s = stats[i];
        EXPECT_EQ(s.Name, sources[i].name);
        EXPECT_EQ(s.NameLower, sources[i].lower);
        EXPECT_EQ(s.Karma, sources[i].karma);
        EXPECT_EQ(s.KarmaText, std::to_string(sources[i].karma));
        EXPECT_EQ(s.KillsText, std::to_string(-sources[i].karma));
        EXPECT_EQ(s.FameText, std::to_string(sources.size()));
        EXPECT_EQ(s.Guild, sources[i].guild);
        // The start is the total length of the lower names before this one: "x", "bx" and "ccx"
        // start at 0, 1 and 3.
        EXPECT_EQ(stats.lowerNameStart(i), allLower.size());
        allLower += sources[i].lower;
    }
    EXPECT_EQ(stats.lowerNames(), allLower);
    // One index past the last player is valid here and gives the end of the joined names, so a
    // name's length can be had by subtracting neighbouring starts.
    EXPECT_EQ(stats.lowerNameStart(stats.size()), allLower.size());
    std::size_t visited = 0;
    for (const TStat& s : stats) EXPECT_EQ(s.Name, sources[visited++].name);
    EXPECT_EQ(visited, sources.size());
    EXPECT_THROW(stats.at(stats.size()), std::out_of_range);
}

TEST(Stats, ACopyOwnsItsTexts) {
    auto original = std::make_unique<Stats>();
    AddStat(*original, "Bob", 1, 2, 3, "Knights");
    AddStat(*original, "ANNA", 4, 5, 6, "");
    const Stats copy = *original;
    // Growing and then destroying the original would expose a copy whose texts still point into
    // the original's buffers.
    for (int i = 0; i < 1000; ++i) AddStat(*original, "filler", i, i, i, "guild");
    original.reset();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].Name, "Bob");
    EXPECT_EQ(copy[0].Guild, "Knights");
    EXPECT_EQ(copy[1].NameLower, "anna");
    EXPECT_EQ(copy[1].FameText, "6");
    EXPECT_EQ(copy.lowerNames(), "bobanna");
}

} // namespace
