// SPDX-License-Identifier: MIT
#include "cli/player_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::cli::PlayerWatch;
using varkon::players::PlayerTable;

// Feeds a watch a series of player tables, one per fetch, and checks which arrivals and departures
// it reports. The watch remembers the players between fetches, so the tables must go to one watch
// object in order, and a result makes sense only after the ones before it. The first fetch lists
// who is online; later ones are compared with the fetch before.
struct Player {
    std::string name; // Windows-1251
    int karma;
};

struct WatchCase {
    const char* name;
    const char* filter; // as typed, UTF-8
    int sortColumn;
    std::vector<std::vector<Player>> tables;      // one per successful fetch
    std::vector<std::vector<std::string>> events; // per table: "<event> <name> <karma>"
};

std::ostream& operator<<(std::ostream& out, const WatchCase& c) {
    return out << c.name;
}

class PlayerWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(PlayerWatchTest, ReportsEveryChangeOnce) {
    const WatchCase& c = GetParam();
    // The loop uses the index of a table for its events too, so a row with lists of different
    // length must stop here.
    ASSERT_EQ(c.tables.size(), c.events.size());
    PlayerWatch watch(varkon::list::FilterOfUtf8(c.filter), c.sortColumn);
    for (std::size_t i = 0; i < c.tables.size(); ++i) {
        // The table dies at the end of this round, yet the next round can report "left a 9", so a
        // departure has to come from what the watch has kept itself.
        PlayerTable stats;
        for (const Player& player : c.tables[i]) varkon::players::AddPlayer(stats, player.name, player.karma, 0, 0, "");
        std::vector<std::string> events;
        for (const varkon::cli::WatchLine& line : watch.update(stats))
            events.push_back(std::string(varkon::cli::WatchEventName(line.event)) + " " +
                             std::string(line.player.name) + " " + std::to_string(line.player.karma));
        EXPECT_EQ(events, c.events[i]) << "fetch " << i + 1;
    }
}

// A change of karma from 1 to 9 gives no line, but the departure then shows the 9, the latest
// figure seen. Of two rows with one name the first counts. An empty first fetch still counts as
// the first, so the next player has joined rather than being online. With sorting, those who left
// come before those who joined, and each group is sorted alone: c 2, a 1, then e 9, d 4.
const WatchCase kWatchCases[] = {
    {"FirstFetchListsEveryoneOnline", "", -1, {{{"b", 1}, {"a", 2}}}, {{"online b 1", "online a 2"}}},
    {"EmptyFirstFetch", "", -1, {{}, {{"a", 1}}}, {{}, {"joined a 1"}}},
    {"JoinedAndLeftInPageOrder",
     "",
     -1,
     {{{"a", 1}, {"b", 2}, {"c", 3}}, {{"d", 4}, {"b", 2}, {"e", 5}}},
     {{"online a 1", "online b 2", "online c 3"}, {"left a 1", "left c 3", "joined d 4", "joined e 5"}}},
    {"FiguresChangeNoEvent", "", -1, {{{"a", 1}}, {{"a", 9}}, {}}, {{"online a 1"}, {}, {"left a 9"}}},
    {"EveryoneLeaves", "", -1, {{{"a", 1}, {"b", 2}}, {}}, {{"online a 1", "online b 2"}, {"left a 1", "left b 2"}}},
    {"ComeBackAfterLeaving", "", -1, {{{"a", 1}}, {}, {{"a", 2}}}, {{"online a 1"}, {"left a 1"}, {"joined a 2"}}},
    {"FirstRowOfANameCounts",
     "",
     -1,
     {{{"a", 1}, {"a", 2}}, {{"a", 3}, {"a", 1}}, {}},
     {{"online a 1"}, {}, {"left a 3"}}},
    {"CaseMakesAnotherName", "", -1, {{{"Ann", 1}}, {{"ann", 1}}}, {{"online Ann 1"}, {"left Ann 1", "joined ann 1"}}},
    {"FilterInAnyCase",
     "AN",
     -1,
     {{{"Anna", 1}, {"Bob", 2}, {"Joanna", 3}}, {{"Bob", 2}, {"Joanna", 3}, {"hANS", 4}}},
     {{"online Anna 1", "online Joanna 3"}, {"left Anna 1", "joined hANS 4"}}},
    {"FilterCyrillic",
     "ёж",
     -1,
     {{{"\xA8\xE6\xE8\xEA", 1}, {"\xC5\xE6", 2}}, {{"\xC5\xE6", 2}}},
     {{"online \xA8\xE6\xE8\xEA 1"}, {"left \xA8\xE6\xE8\xEA 1"}}},
    {"FilterNoNameCanContain", "\u00F6", -1, {{{"a", 1}}, {{"b", 2}}}, {{}, {}}},
    {"SortEachGroupLeftFirst",
     "",
     1,
     {{{"a", 1}, {"b", 3}, {"c", 2}}, {{"b", 3}, {"d", 4}, {"e", 9}}},
     {{"online b 3", "online c 2", "online a 1"}, {"left c 2", "left a 1", "joined e 9", "joined d 4"}}},
    {"SortByName",
     "",
     0,
     {{{"b", 1}, {"C", 2}, {"a", 3}}, {{"d", 4}, {"B2", 5}}},
     {{"online a 3", "online b 1", "online C 2"}, {"left a 3", "left b 1", "left C 2", "joined B2 5", "joined d 4"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlayerWatchTest, testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// With a friends list only friends come and go, whatever else changes.
TEST(PlayerWatchFriends, ReportsOnlyFriends) {
    const varkon::friends::FriendList friends = varkon::friends::FriendList::FromText("b\nЁж\n");
    // The watch gets the address of the list, so the list is declared first and outlives it.
    PlayerWatch watch(varkon::list::NameFilter(), -1, &friends);
    // Captures the watch by reference, so the three calls below form one history.
    const auto events = [&watch](const std::vector<Player>& players) {
        PlayerTable stats;
        for (const Player& player : players) varkon::players::AddPlayer(stats, player.name, player.karma, 0, 0, "");
        std::vector<std::string> lines;
        for (const varkon::cli::WatchLine& line : watch.update(stats))
            lines.push_back(std::string(varkon::cli::WatchEventName(line.event)) + " " + std::string(line.player.name));
        return lines;
    };
    EXPECT_EQ(events({{"a", 1}, {"b", 2}}), std::vector<std::string>{"online b"});
    // A8 E6 is the friend's name with a capital, B8 E6 the same in small letters. Only the first
    // one joins, so friends are matched by exact case, unlike filters.
    EXPECT_EQ(events({{"c", 1}, {"\xA8\xE6", 2}, {"\xB8\xE6", 3}}),
              (std::vector<std::string>{"left b", "joined \xA8\xE6"}));
    EXPECT_EQ(events({{"a", 1}}), std::vector<std::string>{"left \xA8\xE6"});
}

} // namespace
