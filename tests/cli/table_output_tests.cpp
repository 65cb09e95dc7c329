#include "cli/table_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::players::Stats;

struct FieldCase {
    const char* name;
    std::string cp1251;
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.name; }

class FieldEscapeTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldEscapeTest, Tsv) { EXPECT_EQ(varkon::cli::TsvField(GetParam().cp1251), GetParam().tsv); }

TEST_P(FieldEscapeTest, Json) { EXPECT_EQ(varkon::cli::JsonString(GetParam().cp1251), GetParam().json); }

const FieldCase kFieldCases[] = {
    {"Empty", "", "", "\"\""},
    {"PlainLatin", "Bob", "Bob", "\"Bob\""},
    {"Backslash", "a\\b", "a\\\\b", "\"a\\\\b\""},
    {"Tab", "a\tb", "a\\tb", "\"a\\tb\""},
    {"LineFeed", "a\nb", "a\\nb", "\"a\\nb\""},
    {"CarriageReturn", "a\rb", "a\\rb", "\"a\\rb\""},
    {"AllFourTogether", "\\\t\n\r", "\\\\\\t\\n\\r", "\"\\\\\\t\\n\\r\""},
    {"Quote", "say \"hi\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
    {"BackspaceAndFormFeed", "\b\f", "\b\f", "\"\\b\\f\""},
    {"OtherControlBytes", std::string("\x00\x01\x1f", 3), std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
    {"DeleteStaysRaw", "\x7f", "\x7f", "\"\x7f\""},
    {"CyrillicDecoded", "\xC8\xEC\xFF \xA8\xB8", "\xD0\x98\xD0\xBC\xD1\x8F \xD0\x81\xD1\x91",
     "\"\xD0\x98\xD0\xBC\xD1\x8F \xD0\x81\xD1\x91\""},
    {"HighHalfDecoded", "\x88\x98\xB9", "\xE2\x82\xAC\xC2\x98\xE2\x84\x96", "\"\xE2\x82\xAC\xC2\x98\xE2\x84\x96\""},
    {"EntityStaysText", "&nbsp;", "&nbsp;", "\"&nbsp;\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FieldEscapeTest, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

Stats SampleStats() {
    Stats stats;
    varkon::players::AddStat(stats, "Bob", -12, 3, 1500, "");
    varkon::players::AddStat(stats, "\xC0\xED\xFF\t1", 2147483647, 0, -2147483647 - 1, "K\\n");
    return stats;
}

struct TableCase {
    const char* name;
    std::vector<std::uint32_t> rows;
    std::string tsv;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) { return out << c.name; }

class TableTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableTest, Tsv) { EXPECT_EQ(varkon::cli::TsvTable(SampleStats(), GetParam().rows), GetParam().tsv); }

TEST_P(TableTest, Json) { EXPECT_EQ(varkon::cli::JsonTable(SampleStats(), GetParam().rows), GetParam().json); }

const TableCase kTableCases[] = {
    {"NoRows", {}, "name\tkarma\tkills\tfame\tguild\n", "[]\n"},
    {"PageOrder",
     {0, 1},
     "name\tkarma\tkills\tfame\tguild\n"
     "Bob\t-12\t3\t1500\t\n"
     "\xD0\x90\xD0\xBD\xD1\x8F\\t1\t2147483647\t0\t-2147483648\tK\\\\n\n",
     "[\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"},\n"
     "{\"name\": \"\xD0\x90\xD0\xBD\xD1\x8F\\t1\", \"karma\": 2147483647, \"kills\": 0, \"fame\": -2147483648, "
     "\"guild\": \"K\\\\n\"}\n"
     "]\n"},
    {"GivenOrderAndRepeats",
     {1, 0, 0},
     "name\tkarma\tkills\tfame\tguild\n"
     "\xD0\x90\xD0\xBD\xD1\x8F\\t1\t2147483647\t0\t-2147483648\tK\\\\n\n"
     "Bob\t-12\t3\t1500\t\n"
     "Bob\t-12\t3\t1500\t\n",
     "[\n"
     "{\"name\": \"\xD0\x90\xD0\xBD\xD1\x8F\\t1\", \"karma\": 2147483647, \"kills\": 0, \"fame\": -2147483648, "
     "\"guild\": \"K\\\\n\"},\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"},\n"
     "{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"}\n"
     "]\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableTest, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
