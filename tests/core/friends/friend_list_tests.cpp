// SPDX-License-Identifier: MIT
#include "core/friends/friend_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::friends::FriendList;

// Checks how the text of a friends file becomes a list and how the list is written back. Each
// table row gives a file text, the names it must yield and the numbers of the lines that cannot be
// read; the parameterised test parses the text, compares both, then demands the same lines back.
// The later tests change a parsed list and check that lines it could not read survive. The text is
// UTF-8, while the names are Windows-1251.
struct FileCase {
    const char* label;
    std::string text;
    std::vector<std::string> names;    // Windows-1251
    std::vector<std::size_t> badLines; // their numbers
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.label;
}

class FriendListFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(FriendListFileTest, NamesTheFriendsOfEveryGoodLine) {
    const FriendList list = FriendList::FromText(GetParam().text);
    EXPECT_EQ(list.names(), GetParam().names);
    std::vector<std::size_t> bad;
    for (const auto& line : list.badLines()) {
        bad.push_back(line.number);
        EXPECT_FALSE(line.reason.empty());
    }
    EXPECT_EQ(bad, GetParam().badLines);
    // Written back unchanged, line for line (a CR LF file comes back with LF).
    std::string expected = GetParam().text;
    // Each pass removes one carriage return, so the loop ends once no CR LF pair is left:
    // "Zara\r\nMark\r\n" becomes "Zara\nMark\n" in two passes.
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    // A last line without an end gains one, but an empty text stays empty and does not turn into a
    // single blank line.
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    EXPECT_EQ(list.toText(), expected);
}

// Line numbers start at 1. A repeated name is listed once, yet both of its lines are written back;
// an empty line is neither a name nor a bad line.
INSTANTIATE_TEST_SUITE_P(
    Files, FriendListFileTest,
    testing::Values(FileCase{"Empty", "", {}, {}}, FileCase{"OneName", "Zara\n", {"Zara"}, {}},
                    FileCase{"NoLastLineEnd", "Zara\nMark", {"Zara", "Mark"}, {}},
                    FileCase{"WindowsLineEnds", "Zara\r\nMark\r\n", {"Zara", "Mark"}, {}},
                    FileCase{"CaseAndSpacesAreThePlayers", "zara\nZara\n Zara\n", {"zara", "Zara", " Zara"}, {}},
                    FileCase{"EmptyLinesNameNobody", "\nZara\n\n", {"Zara"}, {}},
                    FileCase{"ARepeatedNameCountsOnce", "Zara\nZara\n", {"Zara"}, {}},
                    FileCase{"CyrillicWithYo", "Ёжик\nёлка\n", {"\xA8\xE6\xE8\xEA", "\xB8\xEB\xEA\xE0"}, {}},
                    FileCase{"TheByteWindows1251LeavesUnnamed", "a\xC2\x98z\n", {"a\x98z"}, {}},
                    FileCase{"NotUtf8", "Zara\n\xC2\xE0\xF0\nMark\n", {"Zara", "Mark"}, {2}},
                    FileCase{"ACharacterWindows1251Lacks", "日本\nZara\n€uro\n", {"Zara", "\x88uro"}, {1}}));

TEST(FriendListChange, KeepsBadLinesAndTheOrder) {
    FriendList list = FriendList::FromText("Zara\n\xFF\xFE\nMark\n");
    EXPECT_TRUE(list.add("\xC2\xE0\xF0\xF5\xE0\xED"));
    // Adding a name already present, or an empty one, reports false and leaves the text as it was.
    EXPECT_FALSE(list.add("Zara"));
    EXPECT_FALSE(list.add(""));
    EXPECT_TRUE(list.remove("Zara"));
    EXPECT_FALSE(list.remove("Zara"));
    EXPECT_EQ(list.toText(), "\xFF\xFE\nMark\nВархан\n");
    EXPECT_TRUE(list.contains("\xC2\xE0\xF0\xF5\xE0\xED"));
    EXPECT_FALSE(list.contains("Zara"));
    EXPECT_FALSE(list.contains("mark")) << "the case is the page's";
    ASSERT_EQ(list.badLines().size(), 1u);
    // The bad line was number 2 when read; with Zara's line gone it is number 1, so the numbers
    // follow the present text.
    EXPECT_EQ(list.badLines()[0].number, 1u);
}

TEST(FriendListChange, RemovesEveryLineOfTheName) {
    // A repeated name keeps its separate lines, so removing just the first would leave the friend
    // in the list.
    FriendList list = FriendList::FromText("Zara\nMark\nZara\n");
    EXPECT_TRUE(list.remove("Zara"));
    EXPECT_EQ(list.toText(), "Mark\n");
}

} // namespace
