// SPDX-License-Identifier: MIT
#include "core/players/player_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using varkon::players::AddPlayer;
using varkon::players::PlayerRecord;
using varkon::players::PlayerTable;
using varkon::players::StatNumber;
using namespace std::string_view_literals;

// Checks how AddPlayer fills a PlayerTable and what the table gives back. Each shared case goes
// through both forms of the call, with plain integers and with numbers that bring their decimal
// texts, and ExpectOnePlayer holds both to the same result. The later tests add many players
// before reading any back, so that texts stored early are checked after the table has grown, and
// they cover order, the packed lower-cased names and copying.
struct AddStatCase {
    const char* name;
    std::string_view playerName;
    std::int32_t karma, kills, fame;
    std::string_view guild;
    std::string_view nameLower;
    std::string_view karmaText, killsText, fameText;
};

void PrintTo(const AddStatCase& c, std::ostream* os) {
    *os << c.name;
}

class AddStatFills : public testing::TestWithParam<AddStatCase> {};

// The table holds exactly the case's player, every field as the case writes it out.
void ExpectOnePlayer(const PlayerTable& stats, const AddStatCase& c) {
    // Stops this helper before stats[0] is read from an empty table.
    ASSERT_EQ(stats.size(), 1u);
    const PlayerRecord& s = stats[0];
    EXPECT_EQ(s.name, c.playerName);
    EXPECT_EQ(s.nameLower, c.nameLower);
    EXPECT_EQ(s.karma, c.karma);
    EXPECT_EQ(s.karmaText, c.karmaText);
    EXPECT_EQ(s.kills, c.kills);
    EXPECT_EQ(s.killsText, c.killsText);
    EXPECT_EQ(s.fame, c.fame);
    EXPECT_EQ(s.fameText, c.fameText);
    EXPECT_EQ(s.guild, c.guild);
}

TEST_P(AddStatFills, EveryFieldFromItsSource) {
    const AddStatCase& c = GetParam();
    PlayerTable stats;
    AddPlayer(stats, std::string(c.playerName), c.karma, c.kills, c.fame, std::string(c.guild));
    ExpectOnePlayer(stats, c);
}

// The page parser hands over the number cells that already are decimal texts; the table keeps them as given.
TEST_P(AddStatFills, EveryFieldWhenTheDecimalTextsAreGiven) {
    const AddStatCase& c = GetParam();
    const std::string karmaText(c.karmaText), killsText(c.killsText), fameText(c.fameText);
    PlayerTable stats;
    // Each case's texts are the plain decimals of its numbers, so the expectations for the integer
    // form hold here unchanged.
    AddPlayer(stats, std::string(c.playerName), StatNumber{c.karma, karmaText}, StatNumber{c.kills, killsText},
              StatNumber{c.fame, fameText}, std::string(c.guild));
    ExpectOnePlayer(stats, c);
}

// Only the name is lower-cased; guilds come back byte for byte, even "&nbsp;". Case folding works
// on single bytes with no one offset: CB becomes EB, A8 becomes B8, and B2 becomes B3. INT32_MIN
// has no positive counterpart in 32 bits, so its text cannot be made by negating it first. The sv
// suffix keeps the NUL inside the name, where a plain literal would end at "A".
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

INSTANTIATE_TEST_SUITE_P(Players, AddStatFills, testing::ValuesIn(kAddStatCases),
                         [](const testing::TestParamInfo<AddStatCase>& info) { return std::string(info.param.name); });

// Enough players for the table's buffers to grow past the size from which they are mapped apart.
TEST(AddPlayer, KeepsEveryPlayerOfALargeTable) {
    constexpr int kPlayers = 150'000;
    PlayerTable stats;
    for (int i = 0; i < kPlayers; ++i)
        AddPlayer(stats, "Player Number " + std::to_string(i), -i, i % 1000, i * 3, i % 2 == 0 ? "Even Guild" : "");
    ASSERT_EQ(stats.size(), static_cast<std::size_t>(kPlayers));
    // Runs only after the last insertion, so each text has survived whatever growth followed it.
    // ASSERT ends the test at the first mismatch instead of reporting up to 150,000 of them.
    for (int i = 0; i < kPlayers; ++i) {
        const PlayerRecord s = stats[static_cast<std::size_t>(i)];
        ASSERT_EQ(s.name, "Player Number " + std::to_string(i));
        ASSERT_EQ(s.nameLower, "player number " + std::to_string(i));
        // Negating 0 gives 0, so the first player has no minus sign.
        ASSERT_EQ(s.karmaText, i == 0 ? "0" : "-" + std::to_string(i));
        ASSERT_EQ(s.kills, i % 1000);
        ASSERT_EQ(s.fameText, std::to_string(i * 3));
        ASSERT_EQ(s.guild, i % 2 == 0 ? "Even Guild" : "");
    }
}

TEST(AddPlayer, AppendsInCallOrderAndKeepsDuplicates) {
    PlayerTable stats;
    AddPlayer(stats, "Bob", 1, 2, 3, "G");
    AddPlayer(stats, "Anna", 4, 5, 6, "");
    // Same name as the first player but other numbers and guild, so merging or overwriting would
    // show in either record.
    AddPlayer(stats, "Bob", 7, 8, 9, "H");
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].name, "Bob");
    EXPECT_EQ(stats[0].karma, 1);
    EXPECT_EQ(stats[0].guild, "G");
    EXPECT_EQ(stats[1].name, "Anna");
    EXPECT_EQ(stats[1].fameText, "6");
    EXPECT_EQ(stats[2].name, "Bob");
    EXPECT_EQ(stats[2].karma, 7);
    EXPECT_EQ(stats[2].guild, "H");
}

// Players of every shape one after another: each keeps its own texts, and the lower-cased names lie end to
// end in table order.
TEST(PlayerTable, EveryPlayerKeepsItsTextsAmongMany) {
    struct Source {
        std::string name, lower, guild;
        std::int32_t karma;
    };
    std::vector<Source> sources;
    for (int i = 0; i < 500; ++i) {
        // Length and letter cycle with different periods, 23 and 26, which varies their pairing.
        // For i = 27 the stem is 4 letters of 'B', giving "BBBBx" and the expected "bbbbx".
        const std::string stem(static_cast<std::size_t>(i % 23), static_cast<char>('A' + i % 26));
        // Karma runs from -1000000 to 2951581 and turns positive at i = 127, so karma and the
        // negated kills both take either sign.
        sources.push_back({stem + "x", std::string(stem.size(), static_cast<char>('a' + i % 26)) + "x",
                           i % 3 == 0 ? "" : "G" + std::to_string(i), i * 7919 - 1000000});
    }
    // An all-empty player at the end: its lower-cased name starts where the text already stops and
    // adds nothing to it.
    sources.push_back({"", "", "", 0});
    PlayerTable stats;
    for (const Source& s : sources)
        AddPlayer(stats, s.name, s.karma, -s.karma, static_cast<std::int32_t>(sources.size()), s.guild);
    ASSERT_EQ(stats.size(), sources.size());
    std::string allLower;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const PlayerRecord s = stats[i];
        EXPECT_EQ(s.name, sources[i].name);
        EXPECT_EQ(s.nameLower, sources[i].lower);
        EXPECT_EQ(s.karma, sources[i].karma);
        EXPECT_EQ(s.karmaText, std::to_string(sources[i].karma));
        EXPECT_EQ(s.killsText, std::to_string(-sources[i].karma));
        EXPECT_EQ(s.fameText, std::to_string(sources.size()));
        EXPECT_EQ(s.guild, sources[i].guild);
        EXPECT_EQ(stats.guild(i), sources[i].guild);
        // Compared before this player's name is appended, so allLower holds just the earlier
        // names. The first names are "x", "bx" and "ccx", which start at 0, 1 and 3.
        EXPECT_EQ(stats.lowerNameStart(i), allLower.size());
        allLower += sources[i].lower;
    }
    EXPECT_EQ(stats.lowerNames(), allLower);
    // One index past the last player is valid here and gives the total length, so the end of any
    // name is the start of the next.
    EXPECT_EQ(stats.lowerNameStart(stats.size()), allLower.size());
    std::size_t visited = 0;
    for (const PlayerRecord& s : stats) EXPECT_EQ(s.name, sources[visited++].name);
    EXPECT_EQ(visited, sources.size());
    // Unlike lowerNameStart, at refuses the index equal to the size.
    EXPECT_THROW(stats.at(stats.size()), std::out_of_range);
}

TEST(PlayerTable, ACopyOwnsItsTexts) {
    // Held by pointer so that the original can be destroyed while the copy is still in use.
    auto original = std::make_unique<PlayerTable>();
    AddPlayer(*original, "Bob", 1, 2, 3, "Knights");
    AddPlayer(*original, "ANNA", 4, 5, 6, "");
    const PlayerTable copy = *original;
    // Changes the original after the copy was taken; a shared buffer would show up as filler in
    // the copy's size or lower-cased names.
    for (int i = 0; i < 1000; ++i) AddPlayer(*original, "filler", i, i, i, "guild");
    // From here on, any text in the copy that still pointed into the original would dangle.
    original.reset();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].name, "Bob");
    EXPECT_EQ(copy[0].guild, "Knights");
    EXPECT_EQ(copy[1].nameLower, "anna");
    EXPECT_EQ(copy[1].fameText, "6");
    EXPECT_EQ(copy.lowerNames(), "bobanna");
}

} // namespace
