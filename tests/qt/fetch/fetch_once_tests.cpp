// SPDX-License-Identifier: MIT
#include "qt/fetch/fetch_once.h"

#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace varkon::fetch {
namespace {

using namespace std::chrono_literals;
using testsupport::ConnectionScript;
using testsupport::Ending;
using testsupport::Piece;
using testsupport::TestServer;

struct WaitCase {
    const char* name;
    std::vector<ConnectionScript> scripts;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class FetchOnceTimeout : public ::testing::TestWithParam<WaitCase> {};

// A wait is given up no sooner than the time asked: a coarse timer that fires a little early would
// end it before a steady clock says the second is over.
TEST_P(FetchOnceTimeout, NeverGivesUpBeforeTheTimeAsked) {
    TestServer server(GetParam().scripts);
    const auto start = std::chrono::steady_clock::now();
    const FetchResult outcome = FetchOnce(Endpoint{"127.0.0.1", server.port()}, nullptr, 1s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1s) << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
    EXPECT_FALSE(outcome.table.has_value());
    EXPECT_EQ(outcome.error, "no data from 127.0.0.1 port " + std::to_string(server.port()) + " in 1 s");
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FetchOnceTimeout,
    ::testing::Values(WaitCase{"FirstByte", {ConnectionScript{true, {}, Ending::Hold}}},
                      WaitCase{"NextByte", {ConnectionScript{true, {Piece{"HTTP/1.0 200 OK\r\n"}}, Ending::Hold}}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace varkon::fetch
