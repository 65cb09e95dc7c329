// SPDX-License-Identifier: MIT
#include "core/players/table_allocator.h"

#include "core/players/page_parser.h"
#include "core/players/player_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using varkon::players::AllocateTableBlock;
using varkon::players::FreeTableBlock;
using varkon::players::kLargeBlockBytes;
using varkon::players::PlayerTable;
using varkon::players::TableAllocator;
using varkon::players::TableBlockCache;

struct BlockCase {
    const char* name;
    std::size_t bytes;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class TableBlock : public testing::TestWithParam<BlockCase> {};

// The same with no cache, with an empty one and with one that keeps blocks of every size but this one.
TEST_P(TableBlock, IsWritableThroughoutAndLargeOnesAreAligned) {
    const std::size_t bytes = GetParam().bytes;
    TableBlockCache empty;
    TableBlockCache other;
    FreeTableBlock(AllocateTableBlock(kLargeBlockBytes, &other), kLargeBlockBytes, &other);
    FreeTableBlock(AllocateTableBlock(64 * kLargeBlockBytes, &other), 64 * kLargeBlockBytes, &other);
    for (TableBlockCache* cache : {static_cast<TableBlockCache*>(nullptr), &empty, &other}) {
        void* block = AllocateTableBlock(bytes, cache);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5a, bytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0x5a);
        if (bytes >= kLargeBlockBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlockBytes, 0u);
        }
        FreeTableBlock(block, bytes, cache);
    }
}

const BlockCase kBlockCases[] = {
    {"OneByte", 1},
    {"JustBelowLarge", kLargeBlockBytes - 1},
    {"Large", kLargeBlockBytes},
    {"LargeAndABit", kLargeBlockBytes + 1},
    {"SeveralHugePages", 5 * kLargeBlockBytes + 12345},
};

INSTANTIATE_TEST_SUITE_P(Sizes, TableBlock, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// The next table of a page of about the same size writes into the memory the last one gave back.
TEST(TableBlock, ALargeBlockGivenBackServesTheNextOfItsSize) {
    TableBlockCache cache;
    void* first = AllocateTableBlock(3 * kLargeBlockBytes, &cache);
    FreeTableBlock(first, 3 * kLargeBlockBytes, &cache);
    void* second = AllocateTableBlock(3 * kLargeBlockBytes + 100, &cache);
    EXPECT_EQ(second, first);
    void* third = AllocateTableBlock(3 * kLargeBlockBytes, &cache);
    EXPECT_NE(third, first);
    FreeTableBlock(second, 3 * kLargeBlockBytes + 100, &cache);
    FreeTableBlock(third, 3 * kLargeBlockBytes, &cache);
}

// A cache holds one table's four buffers: the block given back last comes out first, and a fifth block pushes
// out the one kept longest.
TEST(TableBlock, ACacheKeepsTheLastFourBlocks) {
    TableBlockCache cache;
    void* blocks[5];
    for (void*& block : blocks) block = AllocateTableBlock(kLargeBlockBytes, &cache);
    for (void* block : blocks) FreeTableBlock(block, kLargeBlockBytes, &cache);
    for (int k = 4; k >= 1; --k) {
        void* taken = cache.take(kLargeBlockBytes);
        EXPECT_EQ(taken, blocks[k]) << "block " << k;
        if (taken != nullptr) FreeTableBlock(taken, kLargeBlockBytes);
    }
    EXPECT_EQ(cache.take(kLargeBlockBytes), nullptr);
}

// Blocks stay with the cache they were given back to: another owner's tables never see them.
TEST(TableBlock, AnotherCacheDoesNotServeTheBlocksOfThisOne) {
    TableBlockCache mine;
    TableBlockCache other;
    void* kept = AllocateTableBlock(2 * kLargeBlockBytes, &mine);
    FreeTableBlock(kept, 2 * kLargeBlockBytes, &mine);
    void* fresh = AllocateTableBlock(2 * kLargeBlockBytes, &other);
    EXPECT_NE(fresh, kept);
    FreeTableBlock(fresh, 2 * kLargeBlockBytes, &other);
    EXPECT_EQ(mine.take(2 * kLargeBlockBytes), kept);
    FreeTableBlock(kept, 2 * kLargeBlockBytes);
}

// Growing a vector through resize leaves the new bytes to be written by the caller; what was there is kept.
TEST(TableBlock, VectorsGrowKeepingTheirContents) {
    TableBlockCache cache;
    std::vector<char, TableAllocator<char>> bytes{TableAllocator<char>(&cache)};
    std::string expected;
    for (std::size_t i = 0; bytes.size() < 3 * kLargeBlockBytes; ++i) {
        const std::string piece = std::to_string(i) + ",";
        const std::size_t at = bytes.size();
        bytes.resize(at + piece.size());
        std::memcpy(bytes.data() + at, piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
}

// A page of a few players whose names fill a large block, in rows so long that the parser's first guess at the
// table's size holds all of it: each table then asks for the same few large blocks and for nothing else.
std::string PageOfLongNames(std::vector<std::string>& names) {
    std::string page = "<html>\n<table>";
    for (char letter = 'a'; letter < 'e'; ++letter) {
        names.push_back(std::string(700'000, letter) + "Z");
        page += "<tr ><td>" + names.back() + "</td><td>1</td><td>-2</td><td>3</td><td>Guild</td><td>" +
                std::string(5'000'000, '.') + "</td></tr>";
    }
    return page + "</table>\n</html>\n";
}

// Where the table's two text buffers start: the lower-cased names, and the texts that begin with the first name.
std::set<const void*> TextBuffers(const PlayerTable& stats) {
    return {stats.lowerNames().data(), stats.front().name.data()};
}

// A table built with a cache gives its large buffers back to it, also after it was moved into a table that was
// built without one (as the window's model takes each new table).
TEST(TableBlock, ATableGivesItsLargeBuffersBackToItsCacheWhereverItWasMoved) {
    constexpr std::size_t kNamesBlock = 2 * kLargeBlockBytes;
    constexpr std::size_t kTextsBlock = 4 * kLargeBlockBytes;
    TableBlockCache cache;
    PlayerTable shown;
    PlayerTable built(&cache);
    built.reserve(10, kNamesBlock - 100, kTextsBlock - 100);
    varkon::players::AddPlayer(built, "Name", 1, 2, 3, "Guild");
    const void* names = built.lowerNames().data();
    const void* texts = built.front().name.data();
    shown = std::move(built);
    EXPECT_EQ(shown.front().name, "Name");
    EXPECT_EQ(cache.take(kNamesBlock), nullptr);
    shown = PlayerTable();
    void* keptNames = cache.take(kNamesBlock);
    void* keptTexts = cache.take(kTextsBlock);
    EXPECT_EQ(keptNames, names);
    EXPECT_EQ(keptTexts, texts);
    if (keptNames != nullptr) FreeTableBlock(keptNames, kNamesBlock);
    if (keptTexts != nullptr) FreeTableBlock(keptTexts, kTextsBlock);
}

// Room made with reserveLarge is a large block for every buffer however few the players, so that a table read as its
// page arrives is written a huge page at a time from its first rows.
TEST(TableBlock, RoomMadeLargeIsALargeBlockForEveryBuffer) {
    TableBlockCache cache;
    {
        PlayerTable built(&cache);
        built.reserveLarge(1, 1, 1);
        varkon::players::AddPlayer(built, "Name", 1, 2, 3, "Guild");
        EXPECT_EQ(built.front().name, "Name");
    }
    std::vector<void*> taken;
    for (void* block = cache.take(kLargeBlockBytes); block != nullptr; block = cache.take(kLargeBlockBytes))
        taken.push_back(block);
    EXPECT_EQ(taken.size(), 3u) << "the name ends, the lower-cased names and the texts, each one large block";
    for (void* block : taken) FreeTableBlock(block, kLargeBlockBytes);
}

// The window's model keeps the table it is given by move assignment; when the next one replaces it, its blocks
// go back to the cache the parser used, and the next table parsed with that cache is written into them, whole
// and right. Meanwhile a table built without the cache cannot have them.
TEST(TableBlock, ATableParsedWithACacheReusesTheBlocksOfAnEarlierOne) {
    std::vector<std::string> names;
    const std::string page = PageOfLongNames(names);
    TableBlockCache cache;
    PlayerTable shown;
    shown = varkon::players::ParsePage(page, &cache);
    ASSERT_EQ(shown.size(), names.size());
    const std::set<const void*> firstBuffers = TextBuffers(shown);
    shown = PlayerTable();

    const PlayerTable elsewhere = varkon::players::ParsePage(page);
    for (const void* buffer : TextBuffers(elsewhere)) EXPECT_FALSE(firstBuffers.contains(buffer));

    shown = varkon::players::ParsePage(page, &cache);
    EXPECT_EQ(TextBuffers(shown), firstBuffers);
    ASSERT_EQ(shown.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(shown[i].name, names[i]);
        EXPECT_EQ(shown[i].kills, -2);
        EXPECT_EQ(shown[i].guild, "Guild");
    }
}

} // namespace
