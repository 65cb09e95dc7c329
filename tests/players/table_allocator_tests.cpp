// SPDX-License-Identifier: MIT
#include "players/table_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using varkon::players::AllocateTableBlock;
using varkon::players::FreeTableBlock;
using varkon::players::kLargeBlockBytes;
using varkon::players::TableAllocator;

// Exercises the allocator behind the player table, first through raw blocks and then through a
// vector. A block must be writable over its whole length, and from kLargeBlockBytes upwards it
// must also start on a multiple of that size. A large block that was given back is expected to
// serve the next request of about its size, which makes the order of allocate and free calls in
// these tests significant.
struct BlockCase {
    const char* name;
    std::size_t bytes;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class TableBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(TableBlock, IsWritableThroughoutAndLargeOnesAreAligned) {
    const std::size_t bytes = GetParam().bytes;
    void* block = AllocateTableBlock(bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, bytes);
    // The last byte is the one that a block rounded down in size would lack.
    EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0x5a);
    if (bytes >= kLargeBlockBytes) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlockBytes, 0u);
    }
    // Freeing takes the size that was asked for, so callers have to remember it.
    FreeTableBlock(block, bytes);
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
    void* first = AllocateTableBlock(3 * kLargeBlockBytes);
    FreeTableBlock(first, 3 * kLargeBlockBytes);
    // Asks for 100 bytes more than was freed, so reuse can't depend on equal sizes.
    void* second = AllocateTableBlock(3 * kLargeBlockBytes + 100);
    EXPECT_EQ(second, first);
    // The second block is still in use, so the same address must not be handed out twice.
    void* third = AllocateTableBlock(3 * kLargeBlockBytes);
    EXPECT_NE(third, first);
    FreeTableBlock(second, 3 * kLargeBlockBytes + 100);
    FreeTableBlock(third, 3 * kLargeBlockBytes);
}

// Growing a vector through resize leaves the new bytes to be written by the caller; what was there is kept.
TEST(TableBlock, VectorsGrowKeepingTheirContents) {
    std::vector<char, TableAllocator<char>> bytes;
    std::string expected;
    for (std::size_t i = 0; bytes.size() < 3 * kLargeBlockBytes; ++i) {
        const std::string piece = std::to_string(i) + ",";
        // Taken before resize, since afterwards size() already counts the new piece.
        const std::size_t at = bytes.size();
        bytes.resize(at + piece.size());
        std::memcpy(bytes.data() + at, piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
}

} // namespace
