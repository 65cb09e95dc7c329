#include "players/player_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using varkon::players::AddStat;
using varkon::players::Stats;
using varkon::players::TStat;
using namespace std::string_view_literals;

struct AddStatCase {
    const char* name;
    std::string_view playerName;
    std::int32_t karma, kills, fame;
    std::string_view guild;
    std::string_view nameLower;
    std::string_view karmaText, killsText, fameText;
};

void PrintTo(const AddStatCase& c, std::ostream* os) { *os << c.name; }

class AddStatFills : public testing::TestWithParam<AddStatCase> {};

TEST_P(AddStatFills, EveryFieldFromItsSource) {
    const AddStatCase& c = GetParam();
    Stats stats;
    AddStat(stats, std::string(c.playerName), c.karma, c.kills, c.fame, std::string(c.guild));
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
};

INSTANTIATE_TEST_SUITE_P(Players, AddStatFills, testing::ValuesIn(kAddStatCases),
                         [](const testing::TestParamInfo<AddStatCase>& info) { return std::string(info.param.name); });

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

} // namespace
