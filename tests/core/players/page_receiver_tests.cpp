// SPDX-License-Identifier: MIT
#include "core/players/page_receiver.h"

#include "core/players/page_parser.h"

#include "table_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varkon::players;

using varkon::testsupport::Describe;

std::string Row(std::string_view name, int karma, std::string_view guild) {
    return "<tr ><td>" + std::string(name) + "</td><td>" + std::to_string(karma) + "</td><td>1</td><td>2</td><td>" +
           std::string(guild) + "</td></tr>";
}

// A table line of players rows, each about 60 bytes.
std::string TableLine(int players, std::string_view prefix) {
    std::string line = "<table>";
    for (int i = 0; i < players; ++i) line += Row(std::string(prefix) + std::to_string(i), i - 50, i % 3 ? "G" : "");
    return line + "</table>";
}

// A head, a shorter table line, the longest one, a line as long (which does not win) and a row cut by the close.
std::string Page(int players) {
    const std::string longest = TableLine(players, "P");
    return "HTTP/1.0 200 OK\r\n\r\n" + TableLine(players / 2, "S") + "\r\n" + longest + "\r\n" +
           std::string(longest.size(), 'x') + "\n<table>" + Row("Cut", 1, "G").substr(0, 20);
}

// Writes page into the receiver's room in pieces of up to piece bytes (0: each room whole).
void WriteInPlace(PageReceiver& receiver, std::string_view page, std::size_t piece) {
    while (!page.empty()) {
        const std::span<char> room = receiver.room();
        ASSERT_FALSE(room.empty());
        ASSERT_LE(room.size(), PageReceiver::kMaxRoom);
        const std::size_t count = std::min({page.size(), room.size(), piece ? piece : room.size()});
        std::memcpy(room.data(), page.data(), count);
        receiver.commit(count);
        page.remove_prefix(count);
    }
}

struct ReceiveCase {
    const char* name;
    int players;
    std::uint64_t threadFrom;
    std::size_t piece; // 0: rooms filled whole
    bool inPlace;      // written into the room, or appended
};

void PrintTo(const ReceiveCase& c, std::ostream* out) {
    *out << c.name;
}

class PageReceiverTest : public ::testing::TestWithParam<ReceiveCase> {};

// However the bytes come and wherever the reading thread takes over, the table is ParsePage's of the whole page.
TEST_P(PageReceiverTest, GivesTheTableOfTheWholePage) {
    const ReceiveCase& c = GetParam();
    const std::string page = Page(c.players);
    bool wholeHoldsTable = false;
    const std::vector<std::string> expected = Describe(ParsePage(page, nullptr, &wholeHoldsTable));
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.players));
    PageReceiver receiver(nullptr, c.threadFrom);
    if (c.inPlace) {
        WriteInPlace(receiver, page, c.piece);
    } else {
        for (std::size_t at = 0; at < page.size(); at += c.piece)
            receiver.append(std::string_view(page).substr(at, c.piece));
    }
    EXPECT_EQ(receiver.size(), page.size());
    bool holdsTable = false;
    EXPECT_EQ(Describe(receiver.finish(&holdsTable)), expected);
    EXPECT_EQ(holdsTable, wholeHoldsTable);
    EXPECT_EQ(receiver.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageReceiverTest,
    ::testing::Values(ReceiveCase{"ThreadFromTheFirstByteAByteAtATime", 40, 0, 1, true},
                      ReceiveCase{"ThreadFromTheFirstByteAppendedAByteAtATime", 40, 0, 1, false},
                      ReceiveCase{"ThreadInsideARowInOddPieces", 300, 4321, 777, true},
                      ReceiveCase{"NoThreadForASmallPage", 300, PageReceiver::kThreadFrom, 1000, true},
                      // Four times the ring: the writer waits for room again and again, and pieces cross its end.
                      ReceiveCase{"PageLargerThanTheRingInWholeRooms", 120000, 0, 0, true},
                      ReceiveCase{"PageLargerThanTheRingAppendedInLargePieces", 120000, 1 << 20, 3 << 20, false},
                      ReceiveCase{"PageLargerThanTheRingInOddPieces", 120000, 0, 65537, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A stopped response is forgotten with the thread still reading it, and the next one stands alone; so does one
// after a finish.
TEST(PageReceiver, EachResponseStandsAlone) {
    const std::string big = Page(100000);
    PageReceiver receiver(nullptr, 0);
    WriteInPlace(receiver, std::string_view(big).substr(0, big.size() / 2), 0);
    receiver.clear();
    EXPECT_EQ(receiver.size(), 0u);
    const std::string small = "<table>" + Row("Cy", 1, "G");
    receiver.append(small);
    EXPECT_EQ(Describe(receiver.finish()), Describe(ParsePage(small)));
    WriteInPlace(receiver, big, 4096);
    EXPECT_EQ(Describe(receiver.finish()), Describe(ParsePage(big)));
    receiver.append("short");
    bool holdsTable = true;
    EXPECT_TRUE(receiver.finish(&holdsTable).empty());
    EXPECT_FALSE(holdsTable);
}

// An expected length, told before the thread starts or while it reads, only makes room.
TEST(PageReceiver, AnExpectedLengthOnlyMakesRoom) {
    const std::string page = Page(50000);
    const std::vector<std::string> expected = Describe(ParsePage(page));
    for (const std::uint64_t threadFrom : {std::uint64_t(0), std::uint64_t(1) << 20}) {
        PageReceiver receiver(nullptr, threadFrom);
        WriteInPlace(receiver, std::string_view(page).substr(0, 2 << 20), 0);
        receiver.expect(page.size() * 4);
        WriteInPlace(receiver, std::string_view(page).substr(2 << 20), 0);
        EXPECT_EQ(Describe(receiver.finish()), expected) << threadFrom;
    }
}

} // namespace
