// SPDX-License-Identifier: MIT
#include "core/players/page_parser.h"
#include "page_generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct PageCase {
    const char* name;
    std::size_t players;
    std::uint32_t seed;
};

// GoogleTest prints a failing parameter through this operator, so a report shows "Large" rather
// than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PageCase& c) {
    return out << c.name;
}

class GeneratedPageTest : public testing::TestWithParam<PageCase> {};

TEST_P(GeneratedPageTest, HoldsExactlyTheAskedPlayers) {
    const PageCase& c = GetParam();
    const std::string page = varkon::tools::GenerateStatusPage(c.players, c.seed);
    EXPECT_TRUE(page.starts_with("HTTP/1.0 200 OK\r\n"));
    EXPECT_NE(page.find("\r\n\r\n"), std::string::npos);
    // Parsing the page back counts its players, so this holds only while the generator and the
    // parser agree on the row format.
    EXPECT_EQ(varkon::players::ParsePage(page).size(), c.players);
}

TEST_P(GeneratedPageTest, SameArgumentsSameBytes) {
    const PageCase& c = GetParam();
    const std::string page = varkon::tools::GenerateStatusPage(c.players, c.seed);
    // EXPECT_TRUE on == keeps a failure from printing two whole pages, as EXPECT_EQ would.
    EXPECT_TRUE(page == varkon::tools::GenerateStatusPage(c.players, c.seed));
    // With no players the seed may have nothing to vary, so two seeds are compared only when there
    // are rows: for "OtherSeed", 7 and 8 must give different pages.
    if (c.players > 0) {
        EXPECT_FALSE(page == varkon::tools::GenerateStatusPage(c.players, c.seed + 1));
    }
}

const PageCase kPageCases[] = {
    {"None", 0, varkon::tools::kDefaultPageSeed},
    {"One", 1, varkon::tools::kDefaultPageSeed},
    {"Sample", 300, varkon::tools::kDefaultPageSeed},
    {"OtherSeed", 1000, 7},
    {"Large", 20000, 99},
};

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedPageTest, testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The committed sample is what the generator makes today; a change to the generator must come with a new sample.
TEST(GeneratedPage, MatchesTheCommittedSample) {
    // Binary mode keeps "\r\n" as stored, where a text mode may translate it.
    std::ifstream in(std::string(VARKON_SOURCE_DIR) + "/data/sample-status.raw", std::ios::binary);
    ASSERT_TRUE(in) << "data/sample-status.raw";
    std::ostringstream sample;
    sample << in.rdbuf();
    EXPECT_TRUE(sample.str() == varkon::tools::GenerateStatusPage(300)) << "regenerate it as data/README.md says";
}

} // namespace
