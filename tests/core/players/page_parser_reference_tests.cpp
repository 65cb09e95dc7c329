// SPDX-License-Identifier: MIT
// The page parser works on offsets and views for speed; this checks it byte for byte against the page
// rules carried out literally (1-based positions, copies, and removal from the front of the text).
#include "core/players/page_parser.h"
#include "core/players/page_receiver.h"
#include "core/players/page_stream.h"
#include "core/players/player_table.h"
#include "literal_page_rules.h"
#include "page_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using varkon::players::PlayerTable;
using varkon::reference::LiteralNextCell;
using namespace std::string_view_literals;

// Describes the first difference between two tables, or "" when they are equal field for field.
std::string Difference(const PlayerTable& actual, const PlayerTable& expected) {
    // Comes first because the loop indexes expected with the row numbers of actual.
    if (actual.size() != expected.size())
        return "rows " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        // Numbers are compared both as values and as text: "+0" and "0" are the same value but
        // different text. The message names only the player, so two equal names in it mean that
        // another field differs.
        if (a.name != e.name || a.nameLower != e.nameLower || a.karma != e.karma || a.karmaText != e.karmaText ||
            a.kills != e.kills || a.killsText != e.killsText || a.fame != e.fame || a.fameText != e.fameText ||
            a.guild != e.guild)
            return "row " + std::to_string(i) + " differs: name '" + std::string(a.name) + "' instead of '" +
                   std::string(e.name) + "'";
    }
    return {};
}

// The table of page read as it would arrive from the network, in pieces of random sizes up to most bytes.
PlayerTable StreamedTable(std::string_view page, std::mt19937& random, std::size_t most) {
    varkon::players::PageStream stream;
    while (!page.empty()) {
        // At least one byte and at most most, so the loop always moves on; the last piece is cut
        // to what is left.
        const std::size_t piece = std::min<std::size_t>(page.size(), 1 + random() % most);
        stream.append(page.substr(0, piece));
        page.remove_prefix(piece);
    }
    // Called once, after the last piece; an empty page comes straight here without any append.
    return stream.finish();
}

// The table of page taken by a receiver whose reading thread starts at a random byte, each piece written into its
// room, of a random size up to most bytes.
PlayerTable ReceivedTable(std::string_view page, std::mt19937& random, std::size_t most) {
    // The start can be any offset from 0 to the page's full length. The + 1 also keeps the
    // remainder from dividing by zero for an empty page.
    varkon::players::PageReceiver receiver(nullptr, random() % (page.size() + 1));
    while (!page.empty()) {
        // Asked for again on every turn, since the span belongs to the state before the last
        // commit.
        const std::span<char> room = receiver.room();
        // A piece may not exceed the room offered. The loop relies on that room not being empty: a
        // piece of zero bytes would never shorten the page.
        const std::size_t piece = std::min({page.size(), room.size(), std::size_t(1 + random() % most)});
        std::memcpy(room.data(), page.data(), piece);
        receiver.commit(piece);
        page.remove_prefix(piece);
    }
    return receiver.finish();
}

std::string ReadAll(const std::filesystem::path& path) {
    // Binary, so that line ends reach the parser as they are stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reference's cell rule, pinned by hand: the random pages below hold the parser to the
// reference, so a fault here would hide one there.

struct CellCase {
    const char* name;
    std::string_view row;
    std::string_view cell;
    // What the call must leave in the row, ready for the next cell.
    std::string_view rest;
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

class LiteralNextCellOf : public testing::TestWithParam<CellCase> {};

TEST_P(LiteralNextCellOf, TakesTheCellAndShortensTheRow) {
    const CellCase& c = GetParam();
    // A copy, because LiteralNextCell takes the cell off the front of the string it is given.
    std::string row(c.row);
    EXPECT_EQ(LiteralNextCell(row), c.cell);
    EXPECT_EQ(row, c.rest);
}

// The odd results follow from fixed skips. With a close but no "<td>", three characters are passed
// over: "ab cdef</td>tail" gives "cdef", and "<td class=x>" leaves " class=x>" in the cell. With
// no close the cell is empty and four characters go: "abcdefg" leaves "efg". An opening tag found
// only after the close also gives an empty cell.
const CellCase kCellCases[] = {
    {"Simple", "<td>Bob</td><td>5</td>", "Bob", "<td>5</td>"},
    {"MarkupRemoved", "<td><b>Bob</b></td>x", "Bob", "x"},
    {"TextBeforeCell", "tr ><td>Anna</td>", "Anna", ""},
    {"EmptyCell", "<td></td><td>1</td>", "", "<td>1</td>"},
    {"EmptyRow", "", "", ""},
    {"NoTagsDropsFour", "abcdefg", "", "efg"},
    {"NoTagsShort", "ab", "", ""},
    {"OpenWithoutClose", "<td>abc", "", "abc"},
    {"CloseWithoutOpen", "ab cdef</td>tail", "cdef", "tail"},
    {"CloseWithoutOpenShort", "xyz</td>rest", "", "rest"},
    {"GuildWithAttributes", "<td class=x><a href=g>Knights</a></td></tr>", " class=x>Knights", "</tr>"},
    {"CloseBeforeOpen", "</td><td>x</td>", "", "<td>x</td>"},
    {"AttributesOnFirstCell", "<td class=x>Bob</td><td>5</td>", "", "<td>5</td>"},
    {"UpperCaseTags", "<TD>Bob</TD>", "", "Bob</TD>"},
    {"UnfinishedClose", "<td>a</td", "", "a</td"},
    {"NbspStaysHere", "<td>&nbsp</td>", "&nbsp", ""},
    {"BlanksKept", "<td> 7 </td>", " 7 ", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, LiteralNextCellOf, testing::ValuesIn(kCellCases),
                         [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(LiteralNextCell, TakesFiveCellsInOrder) {
    std::string row = "tr ><td>Anna</td><td> 7</td><td>+0</td><td>$10</td><td><a href=g>Knights</a></td></tr></table>";
    EXPECT_EQ(LiteralNextCell(row), "Anna");
    EXPECT_EQ(LiteralNextCell(row), " 7");
    EXPECT_EQ(LiteralNextCell(row), "+0");
    EXPECT_EQ(LiteralNextCell(row), "$10");
    EXPECT_EQ(LiteralNextCell(row), "Knights");
    EXPECT_EQ(row, "</tr></table>");
    // The row has no cells left, so the call gives an empty cell and still drops four characters,
    // "</tr".
    EXPECT_EQ(LiteralNextCell(row), "");
    EXPECT_EQ(row, "></table>");
}

TEST(PageParserReference, SavedPages) {
    std::mt19937 random(2718);
    std::size_t pages = 0;
    for (const char* dir : {"/tests/data", "/data"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VARKON_SOURCE_DIR) + dir)) {
            if (entry.path().extension() != ".raw") continue;
            const std::string page = ReadAll(entry.path());
            // Worked out once per page and held against the parser, the stream and the receiver.
            const PlayerTable expected = varkon::reference::LiteralParsePage(page);
            EXPECT_EQ(Difference(varkon::players::ParsePage(page), expected), "") << entry.path();
            // A limit of 1 sends every byte alone and so cuts every tag; the larger limits put the
            // cuts at random places.
            for (const std::size_t most : {std::size_t(1), std::size_t(5), std::size_t(700), std::size_t(70000)})
                EXPECT_EQ(Difference(StreamedTable(page, random, most), expected), "")
                    << entry.path() << ", streamed in pieces up to " << most;
            for (const std::size_t most : {std::size_t(700), std::size_t(70000)})
                EXPECT_EQ(Difference(ReceivedTable(page, random, most), expected), "")
                    << entry.path() << ", received in pieces up to " << most;
            ++pages;
        }
    }
    // Keeps the test from passing because the folders held no pages to check.
    EXPECT_GE(pages, 2u);
}

struct GeneratedCase {
    std::size_t players;
    std::uint32_t seed;
};

TEST(PageParserReference, GeneratedPages) {
    // An empty page and a single player are the edges; the larger counts give the cuts more places
    // to fall.
    const GeneratedCase cases[] = {{0, 1}, {1, 2}, {37, 3}, {300, varkon::tools::kDefaultPageSeed}, {2000, 5}};
    // Shared by all cases, so adding a case changes the cuts of those after it.
    std::mt19937 random(31415);
    for (const GeneratedCase& c : cases) {
        const std::string page = varkon::tools::GenerateStatusPage(c.players, c.seed);
        const PlayerTable stats = varkon::players::ParsePage(page);
        // Checked against the number asked for, as the parser and the reference could otherwise
        // agree on the same lost rows.
        EXPECT_EQ(stats.size(), c.players);
        const PlayerTable expected = varkon::reference::LiteralParsePage(page);
        EXPECT_EQ(Difference(stats, expected), "") << c.players << " players, seed " << c.seed;
        EXPECT_EQ(Difference(StreamedTable(page, random, 3000), expected), "")
            << c.players << " players, seed " << c.seed << ", streamed";
        EXPECT_EQ(Difference(ReceivedTable(page, random, 30000), expected), "")
            << c.players << " players, seed " << c.seed << ", received";
    }
}

// Pieces that matter to the rules; random runs of them reach the corners that real pages seldom do.
constexpr std::array<std::string_view, 34> kPieces = {
    "<tr ",
    "<tr>",
    "<td>",
    "</td>",
    "<TD>",
    "</TD>",
    "<td class=x>",
    "<",
    ">",
    "<b>",
    "</b>",
    "<a href=\"a>b\">",
    "&nbsp",
    "&nbsp;",
    "1",
    "-",
    "+",
    "$",
    "x",
    "0x",
    "fF",
    "9",
    "2147483648",
    "-2147483648",
    " ",
    "\t",
    "\r",
    "\n",
    std::string_view("\0", 1),
    "a",
    "\xA8\xE6",
    "<t",
    "d>",
    "/td>",
};

std::string RandomText(std::mt19937& random, std::size_t pieces) {
    std::string text;
    // Neighbours may join into new tags, as "<t" and "d>" make "<td>", and the NUL piece is
    // appended as an ordinary byte because its view has a length.
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    return text;
}

TEST(PageParserReference, RandomPieces) {
    std::mt19937 random(12345);
    // A generator of its own, so changing how the texts are cut does not change the texts.
    std::mt19937 cuts(777);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random, 1 + random() % 80);
        const PlayerTable expected = varkon::reference::LiteralParsePage(text);
        // Stops at the first round that differs and prints its text with unprintable bytes
        // escaped, so it can be copied into a test.
        ASSERT_EQ(Difference(varkon::players::ParsePage(text), expected), "")
            << "round " << round << ": " << testing::PrintToString(text);
        ASSERT_EQ(Difference(StreamedTable(text, cuts, 1 + cuts() % 40), expected), "")
            << "round " << round << ", streamed: " << testing::PrintToString(text);
        // These two helpers are held to the reference on the whole text as well, apart from the
        // parsing of rows.
        ASSERT_EQ(varkon::players::StripTags(text), varkon::reference::LiteralStripTags(text))
            << testing::PrintToString(text);
        ASSERT_EQ(std::string(varkon::players::LongestLine(text)), varkon::reference::LiteralLongestLine(text))
            << testing::PrintToString(text);
    }
}

TEST(PageParserReference, DamagedSamplePages) {
    const std::string sample = varkon::tools::GenerateStatusPage(120, 77);
    std::mt19937 random(54321);
    std::mt19937 cuts(888);
    for (int round = 0; round < 200; ++round) {
        // Starts from the undamaged sample each time, so a round has four edits at most and damage
        // does not pile up.
        std::string page = sample;
        for (int edit = 0; edit < 4; ++edit) {
            // The page's end is a valid place for both edits: an insertion appends there and an
            // erasure removes nothing. One further on, both would throw.
            const std::size_t at = random() % (page.size() + 1);
            if (random() % 2 == 0)
                page.insert(at, kPieces[random() % kPieces.size()]);
            else
                page.erase(at, random() % 6);
        }
        // Nobody knows the right table of a damaged page beforehand; the test asks only that the
        // parser and the reference agree on it.
        const PlayerTable expected = varkon::reference::LiteralParsePage(page);
        ASSERT_EQ(Difference(varkon::players::ParsePage(page), expected), "") << "round " << round;
        ASSERT_EQ(Difference(StreamedTable(page, cuts, 1 + cuts() % 500), expected), "")
            << "round " << round << ", streamed";
    }
}

} // namespace
