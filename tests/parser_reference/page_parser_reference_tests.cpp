// The page parser works on offsets and views for speed; this checks it byte for byte against the page
// rules carried out literally (1-based positions, copies, and removal from the front of the text).
#include "page_generator.h"
#include "players/page_parser.h"
#include "players/player_table.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using varkon::players::Stats;

// 1-based position of the first sub in s at or after position from, 0 when there is none.
long long Pos(const std::string& sub, const std::string& s, long long from = 1) {
    // from must be at least 1. A start beyond the end is fine: find then reports nothing.
    const std::size_t found = s.find(sub, static_cast<std::size_t>(from - 1));
    return found == std::string::npos ? 0 : static_cast<long long>(found) + 1;
}

// count characters from position from: a start below 1 counts as 1, a count of 0 or less gives "", never past the end.
std::string Copy(const std::string& s, long long from, long long count) {
    // Raising the start does not shorten count, so the copy still takes count characters, now from
    // position 1.
    if (from < 1) from = 1;
    if (count <= 0 || from > static_cast<long long>(s.size())) return {};
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

// Removes the first count characters: all of them when count is at least the length, none when it is 0 or less.
void DeleteFront(std::string& s, long long count) {
    // Has to come before the cast, which would turn a negative count into a huge one and empty the
    // text.
    if (count <= 0) return;
    s.erase(0, std::min(static_cast<std::size_t>(count), s.size()));
}

std::string ReferenceStripTags(std::string text) {
    for (;;) {
        const long long a = Pos("<", text);
        if (a == 0) break;
        // Looking after the "<" leaves an earlier ">" alone: "a>b<c>" becomes "a>b". Quotes mean
        // nothing, so <a href="a>b"> ends at its first ">" and leaves b"> behind. A "<" without a
        // later ">" stays in the text.
        const long long b = Pos(">", text, a + 1);
        if (b == 0) break;
        text.erase(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
    }
    return text;
}

std::string ReferenceNextCell(std::string& row) {
    const long long p = Pos("<td>", row);
    const long long q = Pos("</td>", row);
    // For "<td>12</td>" p is 1 and q is 7, so two characters are copied from position 5. Without a
    // "<td>" p is 0 and the copy starts at position 4: "<td class=x>5</td>" gives " class=x>5". If
    // "</td>" comes first or is missing, the count is negative and the cell is empty.
    std::string cell = Copy(row, p + 4, (q - 1) - (p + 4) + 1);
    cell = ReferenceStripTags(cell);
    // q + 4 is the last character of "</td>". When there is none, q is 0 and four characters are
    // still removed, which the parser has to reproduce.
    DeleteFront(row, q + 4);
    return cell;
}

std::string ReferenceLongestLine(const std::string& text) {
    std::string longest;
    std::size_t i = 0;
    for (;;) {
        std::string line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0') line += text[i++];
        // The strict comparison keeps the first of several lines of equal length.
        if (line.size() > longest.size()) longest = line;
        // A NUL ends the whole text, not just the line, so anything after it is ignored.
        if (i >= text.size() || text[i] == '\0') break;
        // Both checks together take "\r\n" as one line break, and a lone "\r" or "\n" as one as
        // well.
        if (text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        if (i >= text.size()) break;
    }
    return longest;
}

Stats ReferenceProcessPage(const std::string& response) {
    Stats stats;
    std::string work = ReferenceLongestLine(response);
    bool last = false;
    while (!last) {
        std::string row;
        // Searching from position 2 skips a "<tr " at the very start, which would otherwise cut
        // off a row of one character.
        const long long p = Pos("<tr ", work, 2);
        if (p != 0) {
            // p is the position of the next row's "<", so the row takes that character along and
            // the rest starts with "tr ". For "<tr a><tr b>" p is 7, the row is "<tr a><" and "tr
            // b>" remains.
            row = Copy(work, 1, p);
            DeleteFront(work, p);
        } else {
            row = work;
            last = true;
        }
        // Each call removes its cell from row, so the five calls have to stay in column order.
        const std::string name = ReferenceNextCell(row);
        const std::string karma = ReferenceNextCell(row);
        const std::string kills = ReferenceNextCell(row);
        const std::string fame = ReferenceNextCell(row);
        std::string guild = ReferenceNextCell(row);
        // Just the exact text without a semicolon stands for no guild; "&nbsp;" is kept as it is.
        if (guild == "&nbsp") guild.clear();
        const auto karmaValue = varkon::text::ParseInt32(karma);
        const auto killsValue = varkon::text::ParseInt32(kills);
        const auto fameValue = varkon::text::ParseInt32(fame);
        // One cell that is no number drops the whole row.
        if (karmaValue && killsValue && fameValue)
            varkon::players::AddStat(stats, name, *karmaValue, *killsValue, *fameValue, guild);
    }
    return stats;
}

// Describes the first difference between two tables, or "" when they are equal field for field.
std::string Difference(const Stats& actual, const Stats& expected) {
    // Checked first, because the loop indexes both tables by the size of actual.
    if (actual.size() != expected.size())
        return "rows " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        if (a.Name != e.Name || a.NameLower != e.NameLower || a.Karma != e.Karma || a.KarmaText != e.KarmaText ||
            a.Kills != e.Kills || a.KillsText != e.KillsText || a.Fame != e.Fame || a.FameText != e.FameText ||
            a.Guild != e.Guild)
            return "row " + std::to_string(i) + " differs: name '" + a.Name + "' instead of '" + e.Name + "'";
    }
    return {};
}

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps "\r\n" unchanged on each platform; the parser's line rule depends on those
    // bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PageParserReference, SavedPages) {
    std::size_t pages = 0;
    for (const char* dir : {"/tests/data", "/data"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VARKON_SOURCE_DIR) + dir)) {
            if (entry.path().extension() != ".raw") continue;
            const std::string page = ReadAll(entry.path());
            EXPECT_EQ(Difference(varkon::players::ParsePage(page), ReferenceProcessPage(page)), "") << entry.path();
            ++pages;
        }
    }
    // Without this the test would pass with nothing compared if the directories held no .raw
    // files.
    EXPECT_GE(pages, 2u);
}

struct GeneratedCase {
    std::size_t players;
    std::uint32_t seed;
};

TEST(PageParserReference, GeneratedPages) {
    const GeneratedCase cases[] = {{0, 1}, {1, 2}, {37, 3}, {300, varkon::tools::kDefaultPageSeed}, {2000, 5}};
    for (const GeneratedCase& c : cases) {
        const std::string page = varkon::tools::GenerateStatusPage(c.players, c.seed);
        const Stats stats = varkon::players::ParsePage(page);
        // Comparing with the requested number of players guards against both parsers dropping the
        // same rows and still agreeing.
        EXPECT_EQ(stats.size(), c.players);
        EXPECT_EQ(Difference(stats, ReferenceProcessPage(page)), "") << c.players << " players, seed " << c.seed;
    }
}

// Pieces that matter to the rules; random runs of them reach the corners that real pages seldom do.
constexpr std::array<std::string_view, 34> kPieces = {
    "<tr ", "<tr>", "<td>", "</td>", "<TD>", "</TD>", "<td class=x>", "<", ">", "<b>", "</b>", "<a href=\"a>b\">",
    "&nbsp", "&nbsp;", "1", "-", "+", "$", "x", "0x", "fF", "9", "2147483648", "-2147483648", " ", "\t", "\r", "\n",
    std::string_view("\0", 1), "a", "\xA8\xE6", "<t", "d>", "/td>",
};

std::string RandomText(std::mt19937& random, std::size_t pieces) {
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    return text;
}

TEST(PageParserReference, RandomPieces) {
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random, 1 + random() % 80);
        ASSERT_EQ(Difference(varkon::players::ParsePage(text), ReferenceProcessPage(text)), "")
            << "round " << round << ": " << testing::PrintToString(text);
        // The reference really shortens its copy while the parser moves a view over text, so after
        // each call the remaining texts must be equal, not just the cells.
        std::string referenceRow = text;
        std::string_view row = text;
        // Seven calls go two past the five cells of a row, which also covers calls on text that
        // has run out of "</td>".
        for (int cell = 0; cell < 7; ++cell) {
            ASSERT_EQ(varkon::players::NextCell(row), ReferenceNextCell(referenceRow))
                << "round " << round << ", cell " << cell << ": " << testing::PrintToString(text);
            ASSERT_EQ(std::string(row), referenceRow) << "round " << round << ", cell " << cell;
        }
        ASSERT_EQ(varkon::players::StripTags(text), ReferenceStripTags(text)) << testing::PrintToString(text);
        ASSERT_EQ(std::string(varkon::players::LongestLine(text)), ReferenceLongestLine(text))
            << testing::PrintToString(text);
    }
}

TEST(PageParserReference, DamagedSamplePages) {
    const std::string sample = varkon::tools::GenerateStatusPage(120, 77);
    std::mt19937 random(54321);
    for (int round = 0; round < 200; ++round) {
        std::string page = sample;
        for (int edit = 0; edit < 4; ++edit) {
            // The position may equal the size: insert then appends and erase removes nothing,
            // while a larger one would throw.
            const std::size_t at = random() % (page.size() + 1);
            if (random() % 2 == 0) page.insert(at, kPieces[random() % kPieces.size()]);
            else page.erase(at, random() % 6);
        }
        ASSERT_EQ(Difference(varkon::players::ParsePage(page), ReferenceProcessPage(page)), "") << "round " << round;
    }
}

} // namespace
