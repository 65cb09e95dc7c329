// SPDX-License-Identifier: MIT
#include "core/players/page_stream.h"

#include "table_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::players;

// Checks that a page fed to PageStream gives the same players however its bytes are cut. Rows are
// built as text and appended, and finish returns the table, which Describe turns into strings to
// compare with a hand-written list. The expectations rest on one rule: the longest line is taken
// as the table, and the earlier line wins a tie. A response lasts from the first append to finish
// or clear, after which the same stream takes the next one.
struct Player {
    std::string name;
    std::int32_t karma, kills, fame;
    std::string guild;
};

using varkon::testsupport::Describe;

// Joins the Describe imported above, which takes the PlayerTable side of each comparison. Field
// order and separators must match that one's, or equal players would compare as different.
std::vector<std::string> Describe(const std::vector<Player>& players) {
    std::vector<std::string> out;
    for (const Player& p : players)
        out.push_back(p.name + "|" + std::to_string(p.karma) + "|" + std::to_string(p.kills) + "|" +
                      std::to_string(p.fame) + "|" + p.guild);
    return out;
}

// Karma is text so that a case can pass something other than a plain decimal. Kills and fame are
// fixed at 1 and 2, so expected players always carry those.
std::string Row(std::string_view name, std::string_view karma, std::string_view guild) {
    return "<tr ><td>" + std::string(name) + "</td><td>" + std::string(karma) + "</td><td>1</td><td>2</td><td>" +
           std::string(guild) + "</td></tr>";
}

const std::string kHead = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n";
// The heading row has no number in its karma cell and gives no player. Bob's &nbsp becomes an
// empty guild, and Anna loses the tags around her name and guild, while her $10 is read as
// hexadecimal 16.
const std::string kTable = "<table>" + Row("Name", "Karma", "Guild") + Row("Bob", "-12", "&nbsp") +
                           Row("<b>Anna</b>", "$10", "<a href=g>Knights</a>") + "</table>";

struct StreamCase {
    const char* name;
    std::string page;
    std::vector<Player> expected;
    // Separate from expected because a line can hold a row mark and still give no player, as in
    // RowMarkAtTheLineStartOnly.
    bool holdsTable;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<Player> kBobAndAnna = {{"Bob", -12, 1, 2, ""}, {"Anna", 16, 1, 2, "Knights"}};

// Must stay below kHead, kTable and kBobAndAnna, since globals of one file are initialized in
// order of definition. A line one byte longer than the table displaces it even without rows, but
// one of equal length does not. A NUL ends the text, so the longer run of x after it does not
// count. A row cut in its third cell is dropped, while one cut in the guild cell is kept with an
// empty guild: Cy stays, "Gu" does not.
const StreamCase kCases[] = {
    {"HeadThenTable", kHead + "<html>\r\n" + kTable + "\r\n</html>\r\n", kBobAndAnna, true},
    {"NoLineBreak", kTable, kBobAndAnna, true},
    {"TableCutByTheClose", kHead + kTable, kBobAndAnna, true},
    {"LongerLineAfterTheTable", kHead + kTable + "\n" + std::string(kTable.size() + 1, 'x') + "\n", {}, false},
    {"EquallyLongLineAfterTheTable", kHead + kTable + "\n" + std::string(kTable.size(), 'x') + "\n", kBobAndAnna, true},
    {"LongerTableAfterAShorterOne", Row("Cy", "1", "G") + "\r\n" + kTable + "\r\n" + Row("Dan", "2", "H") + "\r\n",
     kBobAndAnna, true},
    {"FirstOfTwoEquallyLongTablesWins",
     "<table>" + Row("Cy", "1", "G1") + "\n<table>" + Row("Dy", "2", "G2"),
     {{"Cy", 1, 1, 2, "G1"}},
     true},
    {"CloseInsideARow",
     "<table>" + Row("Bob", "-12", "&nbsp") + "<tr ><td>Cy</td><td>3</td><td>1",
     {{"Bob", -12, 1, 2, ""}},
     true},
    {"CloseInsideTheGuildCell",
     "<table>" + Row("Bob", "-12", "&nbsp") + "<tr ><td>Cy</td><td>3</td><td>1</td><td>2</td><td>Gu",
     {{"Bob", -12, 1, 2, ""}, {"Cy", 3, 1, 2, ""}},
     true},
    {"CloseInsideARowMark", "<table>" + Row("Bob", "-12", "x") + "<tr", {{"Bob", -12, 1, 2, "x"}}, true},
    {"NulEndsTheText", kTable + std::string("\0", 1) + std::string(kTable.size() + 5, 'x'), kBobAndAnna, true},
    {"CrAloneEndsALine", Row("Cy", "1", "G") + "\r" + kTable + "\r" + Row("Dan", "2", "H"), kBobAndAnna, true},
    {"RowMarkAtTheLineStartOnly", "<tr nothing else here", {}, true},
    {"NoRowMark", kHead + "<html><body>nobody</body></html>", {}, false},
    {"EmptyLinesOnly", "\r\n\r\n\n", {}, false},
};

class PageStreamTest : public ::testing::TestWithParam<StreamCase> {};

// Reads page through a stream in the pieces cut gives (the ends of all pieces but the last), then finishes it.
PlayerTable ReadInPieces(const std::string& page, const std::vector<std::size_t>& cuts, bool& holdsTable) {
    PageStream stream;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        // Cuts must ascend and stay within the page: a cut below from would wrap the unsigned
        // length. A cut at 0 appends an empty piece.
        stream.append(std::string_view(page).substr(from, cut - from));
        from = cut;
    }
    stream.append(std::string_view(page).substr(from));
    EXPECT_EQ(stream.size(), page.size());
    return stream.finish(&holdsTable);
}

TEST_P(PageStreamTest, CutAnywhereGivesTheSameTable) {
    const StreamCase& c = GetParam();
    const std::vector<std::string> expected = Describe(c.expected);
    // The bounds include 0 and the full size, so an empty first piece and an empty last piece are
    // tried too.
    for (std::size_t cut = 0; cut <= c.page.size(); ++cut) {
        // Starts as the opposite of the expected answer, so the check fails if finish leaves it
        // unwritten.
        bool holdsTable = !c.holdsTable;
        EXPECT_EQ(Describe(ReadInPieces(c.page, {cut}, holdsTable)), expected) << "cut at " << cut;
        EXPECT_EQ(holdsTable, c.holdsTable) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    // Stops before the full size because ReadInPieces appends the rest itself: a page of 3 bytes
    // gets cuts 1 and 2, hence three pieces.
    for (std::size_t cut = 1; cut < c.page.size(); ++cut) everyByte.push_back(cut);
    bool holdsTable = !c.holdsTable;
    EXPECT_EQ(Describe(ReadInPieces(c.page, everyByte, holdsTable)), expected) << "a byte at a time";
    EXPECT_EQ(holdsTable, c.holdsTable) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageStreamTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row far longer than a real page's, arriving in small pieces: its end is found once it comes, and a longer
// line after it still wins.
TEST(PageStream, ALongRowInSmallPieces) {
    const std::string name(100000, 'n');
    const std::string page = "<table>" + Row(name, "5", "G") + Row("Bob", "7", "") + "</table>";
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096)}) {
        PageStream stream;
        for (std::size_t at = 0; at < page.size(); at += piece) stream.append(std::string_view(page).substr(at, piece));
        EXPECT_EQ(Describe(stream.finish()), Describe({{name, 5, 1, 2, "G"}, {"Bob", 7, 1, 2, ""}})) << piece;
    }
    PageStream stream;
    stream.append(page);
    // The break ends the table's line, and the dashes are one byte longer than it. They win and
    // hold no row.
    stream.append("\n" + std::string(page.size() + 1, '-'));
    bool holdsTable = true;
    EXPECT_TRUE(stream.finish(&holdsTable).empty());
    EXPECT_FALSE(holdsTable);
}

// Finishing starts a new response: nothing of the last one's lines or table carries over.
TEST(PageStream, EachResponseStandsAlone) {
    PageStream stream;
    stream.append(kTable + "\n" + std::string(10, 'x'));
    EXPECT_EQ(Describe(stream.finish()), Describe(kBobAndAnna));
    // This line is shorter than the previous response's table, so it could not win if the old
    // longest length were still remembered.
    stream.append("<table>" + Row("Cy", "1", "G"));
    EXPECT_EQ(Describe(stream.finish()), Describe({{"Cy", 1, 1, 2, "G"}}));
    stream.append(kTable);
    stream.clear();
    EXPECT_EQ(stream.size(), 0u);
    stream.append("short");
    bool holdsTable = true;
    EXPECT_TRUE(stream.finish(&holdsTable).empty());
    EXPECT_FALSE(holdsTable);
}

// What a response leaves in the stream, a long line with no row in it or a table, goes with its memory when the
// stream is cleared or finished.
TEST(PageStream, ClearingGivesTheMemoryBack) {
    const std::string line = "<table>" + std::string(std::size_t(4) << 20, 'x');
    PageStream stream;
    stream.append(kTable + "\n");
    // Left without a line break, so the memory is measured while the line is still unfinished.
    stream.append(line);
    EXPECT_GE(stream.heldBytes(), line.size());
    stream.clear();
    EXPECT_EQ(stream.heldBytes(), 0u);
    stream.append(line + "\n" + kTable);
    EXPECT_GE(stream.heldBytes(), line.size());
    EXPECT_TRUE(stream.finish().empty());
    EXPECT_EQ(stream.heldBytes(), 0u);
}

// A response expected far longer than it is: the room made for it changes nothing in the table.
TEST(PageStream, AnExpectedLengthOnlyMakesRoom) {
    std::string page;
    // No row ends in a line break, so all 20000 form one line of under 2 MB, against the 1 GiB
    // announced below.
    for (int i = 0; i < 20000; ++i) page += Row("P" + std::to_string(i), std::to_string(i), "G");
    PageStream stream;
    stream.expect(std::uint64_t(1) << 30);
    stream.append(page);
    const PlayerTable table = stream.finish();
    ASSERT_EQ(table.size(), 20000u);
    EXPECT_EQ(table[19999].name, "P19999");
    EXPECT_EQ(table[19999].karma, 19999);
}

} // namespace
