// SPDX-License-Identifier: MIT
#include "core/fetch/answer_head.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varkon::fetch {
namespace {

// Gives AnswerHead HTTP answers through take() and checks the body length they declare and the
// size of their head. A length of nullopt means that no usable Content-Length was found. The head
// is counted up to and including its blank line, and is 0 when no complete head was recognised, so
// the two values can be absent separately.
struct HeadCase {
    const char* name;
    std::string answer;
    std::optional<std::uint64_t> length;
    std::uint64_t headBytes;
    friend void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }
};

class AnswerHeadTest : public ::testing::TestWithParam<HeadCase> {};

// Read whole, and read one byte at a time: where the pieces break must not matter.
TEST_P(AnswerHeadTest, ReadsTheDeclaredLength) {
    const HeadCase& c = GetParam();
    AnswerHead whole;
    whole.take(c.answer);
    EXPECT_EQ(whole.declaredLength(), c.length);
    EXPECT_EQ(whole.headBytes(), c.headBytes);
    AnswerHead pieces;
    // One-byte pieces put a break at every place, also inside a header's name and between a CR and
    // its LF.
    for (const char byte : c.answer) pieces.take(std::string(1, byte));
    EXPECT_EQ(pieces.declaredLength(), c.length);
    EXPECT_EQ(pieces.headBytes(), c.headBytes);
}

const std::string kStatus = "HTTP/1.0 200 OK\r\n";

INSTANTIATE_TEST_SUITE_P(
    Heads, AnswerHeadTest,
    ::testing::Values(
        HeadCase{"Declared", kStatus + "Content-Length: 12\r\n\r\nbody", 12, 39},
        HeadCase{"AnyCaseAndBlanks", kStatus + "content-LENGTH:\t 7 \r\n\r\n", 7, 40},
        HeadCase{"LineFeedsAlone", "HTTP/1.1 200 OK\nServer: x\nContent-Length: 5\n\nabcde", 5, 45},
        HeadCase{"AmongOtherLines", kStatus + "Server: s\r\nContent-Length: 0\r\nX: y\r\n\r\n", 0, 55},
        HeadCase{"FirstValidLineCounts", kStatus + "Content-Length: 3\r\nContent-Length: 9\r\n\r\n", 3, 57},
        HeadCase{"NoLength", kStatus + "Server: s\r\n\r\n<html>", std::nullopt, 30},
        HeadCase{"NotDigits", kStatus + "Content-Length: 1e3\r\n\r\n", std::nullopt, 40},
        HeadCase{"Negative", kStatus + "Content-Length: -1\r\n\r\n", std::nullopt, 39},
        HeadCase{"Empty", kStatus + "Content-Length:\r\n\r\n", std::nullopt, 36},
        HeadCase{"TwoNumbers", kStatus + "Content-Length: 1 2\r\n\r\n", std::nullopt, 40},
        HeadCase{"NameInsideALine", kStatus + "X-Content-Length: 5\r\n\r\n", std::nullopt, 40},
        HeadCase{"HeadNotEnded", kStatus + "Content-Length: 5\r\n", std::nullopt, 0},
        HeadCase{"NoHeadAtAll", "<html>\r\nContent-Length: 5\r\n\r\n", std::nullopt, 0},
        HeadCase{"LowerCaseStatusLineIsNoHead", "http/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", std::nullopt, 0},
        HeadCase{"HeadLongerThanTheBound",
                 kStatus + "X: " + std::string(AnswerHead::kMaxHeadBytes, 'a') + "\r\nContent-Length: 5\r\n\r\n",
                 std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerHead, ClearStartsANewAnswer) {
    AnswerHead head;
    head.take(kStatus + "Content-Length: 4\r\n\r\nabcd");
    // Stops here if nothing was read, since clear() would then have nothing to forget.
    ASSERT_EQ(head.declaredLength(), 4u);
    head.clear();
    EXPECT_EQ(head.declaredLength(), std::nullopt);
    EXPECT_EQ(head.headBytes(), 0u);
    // Declares 8 rather than 4, so that a value left over from the first answer would show.
    head.take(kStatus + "Content-Length: 8\r\n\r\n");
    EXPECT_EQ(head.declaredLength(), 8u);
}

} // namespace
} // namespace varkon::fetch
