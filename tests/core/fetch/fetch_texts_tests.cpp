// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_texts.h"

#include <gtest/gtest.h>

namespace varkon::fetch {
namespace {

// Compares the fetch messages with exact literals, so that a change in wording, spacing or
// encoding fails a test. The socket error and timeout texts are driven by tables: each row
// supplies the arguments and the expected text, and its name serves both as the test's suffix and
// as its printed form. The remaining texts are compared directly in short tests. No state passes
// between tests, so rows can be added or reordered freely as long as the names within one table
// stay unique.
struct TextCase {
    const char* name;
    const char* message;
    int code;
    Operation operation;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup and prints the label; without it a
    // failing row would be shown as the raw bytes of the struct.
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class WindowsSocketErrorTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowsSocketErrorTextTest, FormatsAndTrimsTheSystemMessage) {
    const TextCase& c = GetParam();
    EXPECT_EQ(WindowsSocketErrorText(c.message, c.code, OperationName(c.operation)), c.expected);
}

// Trimming works on the tail alone: "Host not found. . " loses its last four characters, while the
// period inside "No. such host" stays. A message of nothing but periods becomes empty, which
// leaves two blanks before the code. The Greek row loses its final period and no byte of the
// letters before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsSocketErrorTextTest,
    ::testing::Values(TextCase{"Plain", "Connection reset by peer", 10054, Operation::Receive,
                               "Windows socket error: Connection reset by peer (10054), on API 'recv'"},
                      TextCase{"TrailingPeriodsAndBlanks", "Host not found. . ", 11001, Operation::Lookup,
                               "Windows socket error: Host not found (11001), on API 'ASync Lookup'"},
                      TextCase{"InnerPeriodKept", "No. such host", 11001, Operation::Send,
                               "Windows socket error: No. such host (11001), on API 'send'"},
                      TextCase{"EmptyMessage", "...", 10054, Operation::Send,
                               "Windows socket error:  (10054), on API 'send'"},
                      TextCase{"GreekMessage", "Η σύνδεση έκλεισε από το ταίρι.", 10054, Operation::Receive,
                               "Windows socket error: Η σύνδεση έκλεισε από το ταίρι (10054), on API 'recv'"},
                      TextCase{"ChineseMessage", "连接被对方重设", 10054, Operation::Receive,
                               "Windows socket error: 连接被对方重设 (10054), on API 'recv'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncSocketErrorText, CarriesTheCode) {
    EXPECT_EQ(AsyncSocketErrorText(10061), "Asynchronous socket error 10061");
}

// The shown texts are UTF-8 bytes, byte for byte.
TEST(StatusTexts, AreUtf8Bytes) {
    // Escapes pin the expected bytes whatever encoding the compiler assumes for literals. A hex
    // escape runs on through every hex digit after it, so \x20h works because h is not one; a host
    // starting with a to f would need the literal split there.
    EXPECT_EQ(ConnectingText("h"), "\xD0\xA1\xD0\xBE\xD0\xB5\xD0\xB4\xD0\xB8\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5"
                                   "\x20\xD0\xB2\x20h ...");
    EXPECT_EQ(ReceivingText("h", "a", 0), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB5\xD0\xBC \xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD"
                                          "\xD1\x8B\xD1\x85 \xD1\x81 h (a) -> 0\x20\xD0\xB1\xD0\xB0\xD0\xB9\xD1\x82");
    EXPECT_EQ(DoneText(), "\xD0\x92\xD1\x81\xD0\xB5");
    EXPECT_EQ(StoppedText(),
              "\xD0\x9E\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xBE");
}

TEST(CutShortText, NamesWhatCameOfWhatWasDeclared) {
    // The received count comes first and the declared one second.
    EXPECT_EQ(CutShortText(0, 1), "the answer was cut short: 0 of 1 bytes");
    // Both counts are beyond 32 bits, so a narrower type anywhere on the way would print other
    // numbers.
    EXPECT_EQ(CutShortText(123456789012, 123456789013), "the answer was cut short: 123456789012 of 123456789013 bytes");
    EXPECT_EQ(CutShortWindowText(4, 10), "\xD0\x9E\xD1\x82\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2"
                                         "\xD0\xB5\xD1\x80\xD0\xB0 \xD0\xBE\xD0\xB1\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB0"
                                         "\xD0\xBD: \xD0\xBF\xD0\xBE\xD0\xBB\xD1\x83\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBE"
                                         " 4 \xD0\xB8\xD0\xB7 10 \xD0\xB1\xD0\xB0\xD0\xB9\xD1\x82");
}

struct TimeoutCase {
    const char* name;
    WaitStage stage;
    Endpoint server;
    int seconds;
    const char* expected;
    friend void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }
};

class TimeoutTextTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutTextTest, NamesTheStageAndTheServer) {
    const TimeoutCase& c = GetParam();
    EXPECT_EQ(TimeoutText(c.stage, c.server, std::chrono::seconds(c.seconds)), c.expected);
}

// The lookup row has port 80, yet its text leaves the port out, while the connection and data
// texts name it. The IPv6 server is written without brackets.
INSTANTIATE_TEST_SUITE_P(
    Stages, TimeoutTextTest,
    ::testing::Values(TimeoutCase{"NameLookup",
                                  WaitStage::NameLookup,
                                  {"status.test", 80},
                                  30,
                                  "no answer to the name lookup of status.test in 30 s"},
                      TimeoutCase{"Connection",
                                  WaitStage::Connection,
                                  {"127.0.0.1", 8080},
                                  5,
                                  "no answer to the connection attempt to 127.0.0.1 port 8080 in 5 s"},
                      TimeoutCase{"Data", WaitStage::Data, {"::1", 80}, 1, "no data from ::1 port 80 in 1 s"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varkon::fetch
