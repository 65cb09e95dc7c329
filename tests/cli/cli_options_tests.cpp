// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varkon::cli::CommandLine;
using varkon::cli::OutputFormat;
using Action = CommandLine::Action;

// Checks how command-line words become an action, options or an error message, how a sort column
// is named, and what the usage text says. Rows of a table reach the parser through parameterised
// tests: a body parses the row's arguments, checks the action first, and then compares either a
// part of the error message or the options. The action decides which expected fields count, so the
// other fields of such a row are fillers. The parser is called directly, without starting the
// program.
struct OptionCase {
    const char* name;
    // Views of string literals, which live as long as the program, so gtest may copy the rows. A
    // view of a temporary string would dangle by the time the test runs.
    std::vector<std::string_view> args;
    Action action;
    std::optional<std::string> pagePath;
    std::optional<std::string> filter; // lower-cased Windows-1251; none for a filter no name can contain
    // -1 means no sorting and stays apart from column 0, the name; the highest column is 4, the
    // guild.
    int sortColumn;
    OutputFormat format;
    std::string errorPart; // for UsageError: a part of the message
};

// gtest prints a failing parameter through this operator; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OptionCase& c) {
    return out << c.name;
}

class ParseCommandLineTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ParseCommandLineTest, GivesActionOptionsAndError) {
    const OptionCase& c = GetParam();
    const CommandLine line = varkon::cli::ParseCommandLine(c.args);
    // A wrong action ends the test here, because it decides which of the fields below mean
    // anything.
    ASSERT_EQ(line.action, c.action);
    // The options are not compared after an error, so ColumnTooLarge can list no page although its
    // arguments hold "--page p".
    if (c.action == Action::UsageError) {
        EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
        return;
    }
    // Help skips the options as well: HelpWinsOverLaterErrors has "--page p" before "--help" but
    // lists no page. Version goes on to the comparisons, so VersionWinsOverLaterErrors also proves
    // that the "--sort 9" behind it left the column at -1.
    if (c.action == Action::Help) return;
    EXPECT_EQ(line.options.pagePath, c.pagePath);
    // Both halves of the filter are checked, since an empty lower text has two meanings: the empty
    // filter keeps all names, while one with a character outside the code page keeps none. For "a"
    // plus U+20BD, matchesNoName() must be true and lower must be empty.
    EXPECT_EQ(line.options.filter.matchesNoName(), !c.filter.has_value());
    EXPECT_EQ(line.options.filter.lower, c.filter.value_or(""));
    EXPECT_EQ(line.options.sortColumn, c.sortColumn);
    EXPECT_EQ(line.options.format, c.format);
}

// An attached value starts after the first '=', so "--filter=x=y" gives "x=y". Of repeated options
// the last counts: "--sort 1 --sort fame" ends at column 3. Among help, version and errors the
// first one in the arguments decides. Text that is not UTF-8 is an error even after a character
// outside the code page, as E6 BC A2 followed by C0 AF shows; the valid character alone is a
// filter that matches nothing.
const OptionCase kOptionCases[] = {
    {"PageOnlyHasDefaults", {"--page", "a.raw"}, Action::Run, "a.raw", "", -1, OutputFormat::Tsv, ""},
    {"StandardInput", {"--page", "-"}, Action::Run, "-", "", -1, OutputFormat::Tsv, ""},
    {"NoPageIsLeftToTheCaller", {"--sort", "name"}, Action::Run, std::nullopt, "", 0, OutputFormat::Tsv, ""},
    {"AllOptions",
     {"--page", "p", "--filter", "ar", "--sort", "2", "--format", "json"},
     Action::Run,
     "p",
     "ar",
     2,
     OutputFormat::Json,
     ""},
    {"AttachedValues",
     {"--page=p", "--filter=x=y", "--sort=guild", "--format=tsv"},
     Action::Run,
     "p",
     "x=y",
     4,
     OutputFormat::Tsv,
     ""},
    {"CyrillicFilterBecomesLowerCp1251",
     {"--page", "p", "--filter", "Ёж ё"},
     Action::Run,
     "p",
     "\xB8\xE6 \xB8",
     -1,
     OutputFormat::Tsv,
     ""},
    {"CharacterOutsideTheCodePageMatchesNothing",
     {"--page", "p", "--filter", "a\xE2\x82\xBD"},
     Action::Run,
     "p",
     std::nullopt,
     -1,
     OutputFormat::Tsv,
     ""},
    {"HanCharacterMatchesNothing",
     {"--page", "p", "--filter", "\xE6\xBC\xA2"},
     Action::Run,
     "p",
     std::nullopt,
     -1,
     OutputFormat::Tsv,
     ""},
    {"QuestionMarkStaysItself", {"--page", "p", "--filter", "?"}, Action::Run, "p", "?", -1, OutputFormat::Tsv, ""},
    {"FilterLowerCased", {"--page", "p", "--filter", "MaRk"}, Action::Run, "p", "mark", -1, OutputFormat::Tsv, ""},
    {"InvalidUtf8Filter",
     {"--page", "p", "--filter", "\xFF"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "'--filter' is not valid UTF-8"},
    {"TruncatedUtf8Filter",
     {"--page", "p", "--filter=\xD0"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "'--filter' is not valid UTF-8"},
    {"InvalidUtf8AfterHanFilter",
     {"--page", "p", "--filter", "\xE6\xBC\xA2\xC0\xAF"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "'--filter' is not valid UTF-8"},
    {"EmptyFilterKeepsAll", {"--page", "p", "--filter", ""}, Action::Run, "p", "", -1, OutputFormat::Tsv, ""},
    {"FilterValueMayLookLikeAnOption",
     {"--page", "p", "--filter", "--x"},
     Action::Run,
     "p",
     "--x",
     -1,
     OutputFormat::Tsv,
     ""},
    {"LaterOptionWins",
     {"--page", "a", "--page", "b", "--sort", "1", "--sort", "fame"},
     Action::Run,
     "b",
     "",
     3,
     OutputFormat::Tsv,
     ""},
    {"HelpAlone", {"--help"}, Action::Help, std::nullopt, "", -1, OutputFormat::Tsv, ""},
    {"HelpWinsOverLaterErrors",
     {"--page", "p", "--help", "--bogus"},
     Action::Help,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     ""},
    {"VersionAlone", {"--version"}, Action::Version, std::nullopt, "", -1, OutputFormat::Tsv, ""},
    {"ErrorBeforeVersionWins",
     {"--sort", "9", "--version"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "no such column '9'"},
    {"VersionWinsOverLaterErrors",
     {"--version", "--sort", "9"},
     Action::Version,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     ""},
    {"FirstOfVersionAndHelpWins",
     {"--version", "--help"},
     Action::Version,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     ""},
    {"FirstOfHelpAndVersionWins", {"--help", "--version"}, Action::Help, std::nullopt, "", -1, OutputFormat::Tsv, ""},
    {"UnknownOption",
     {"--page", "p", "--bogus"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "unknown option '--bogus'"},
    {"ShortOptionIsUnknown",
     {"-p", "x"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "unknown option '-p'"},
    {"PositionalArgument",
     {"--page", "p", "extra"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "unexpected argument 'extra'"},
    {"MissingPageValue",
     {"--page"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "'--page' needs a value"},
    {"MissingSortValue",
     {"--page", "p", "--sort"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "'--sort' needs a value"},
    {"EmptyPageName", {"--page="}, Action::UsageError, std::nullopt, "", -1, OutputFormat::Tsv, "file name"},
    {"ColumnTooLarge",
     {"--page", "p", "--sort", "5"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "no such column '5'"},
    {"ColumnNegative",
     {"--page", "p", "--sort", "-1"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "no such column '-1'"},
    {"ColumnNameIsCaseSensitive",
     {"--page", "p", "--sort", "Name"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "no such column"},
    {"UnknownFormat",
     {"--page", "p", "--format", "xml"},
     Action::UsageError,
     std::nullopt,
     "",
     -1,
     OutputFormat::Tsv,
     "no such format 'xml'"},
};

// The row's name becomes the end of the test's name, as in .../HelpAlone. gtest wants these names
// unique and made of letters, digits and underscores, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    std::vector<std::string_view> args;
    Action action;
    int timeoutSeconds;
    int watchSeconds;
    // 0 means that no count was given. A typed 0 is refused, so the two cannot be mixed up.
    long long count;
    std::string errorPart; // for UsageError: a part of the message
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
    return out << c.name;
}

class NumberOptionTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberOptionTest, GivesSecondsAndCountOrError) {
    const NumberCase& c = GetParam();
    const CommandLine line = varkon::cli::ParseCommandLine(c.args);
    // The parser's own message is printed here, so a row refused by mistake shows its reason.
    ASSERT_EQ(line.action, c.action) << line.error;
    if (c.action == Action::UsageError) {
        EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
        return;
    }
    EXPECT_EQ(line.options.timeoutSeconds, c.timeoutSeconds);
    EXPECT_EQ(line.options.watchSeconds, c.watchSeconds);
    EXPECT_EQ(line.options.count, c.count);
}

// Both sides of the upper limit are tried: 86400 seconds pass and 86401 do not. "--timeout" may be
// 0, while "--watch" starts at 1. The twenty-digit number is larger than 64 bits can hold and must
// be refused, not wrapped round to a smaller value. The options also depend on each other:
// "--count" needs "--watch", and "--watch" cannot go with "--page". With a page and a count but no
// watch, the message is about the count.
const NumberCase kNumberCases[] = {
    {"Defaults", {}, Action::Run, 30, 0, 0, ""},
    {"TimeoutGiven", {"--timeout", "5"}, Action::Run, 5, 0, 0, ""},
    {"TimeoutZeroWaitsForever", {"--timeout=0"}, Action::Run, 0, 0, 0, ""},
    {"TimeoutLargest", {"--timeout", "86400"}, Action::Run, 86400, 0, 0, ""},
    {"TimeoutTooLarge", {"--timeout", "86401"}, Action::UsageError, 0, 0, 0, "'--timeout' takes whole seconds"},
    {"TimeoutNegative", {"--timeout", "-1"}, Action::UsageError, 0, 0, 0, "not '-1'"},
    {"TimeoutFraction", {"--timeout", "1.5"}, Action::UsageError, 0, 0, 0, "not '1.5'"},
    {"TimeoutEmpty", {"--timeout="}, Action::UsageError, 0, 0, 0, "'--timeout' takes whole seconds"},
    {"TimeoutHuge", {"--timeout", "99999999999999999999"}, Action::UsageError, 0, 0, 0, "'--timeout'"},
    {"WatchWithCount", {"--watch", "10", "--count", "3"}, Action::Run, 30, 10, 3, ""},
    {"WatchAlone", {"--watch", "1"}, Action::Run, 30, 1, 0, ""},
    {"WatchZero", {"--watch", "0"}, Action::UsageError, 0, 0, 0, "'--watch' takes whole seconds from 1"},
    {"WatchWord", {"--watch", "often"}, Action::UsageError, 0, 0, 0, "not 'often'"},
    {"WatchWithPage", {"--watch", "5", "--page", "p"}, Action::UsageError, 0, 0, 0, "cannot read '--page'"},
    {"CountZero", {"--watch", "5", "--count", "0"}, Action::UsageError, 0, 0, 0, "'--count' takes a number"},
    {"CountWithoutWatch", {"--count", "2"}, Action::UsageError, 0, 0, 0, "'--count' counts the fetches of '--watch'"},
    {"CountWithoutWatchEvenWithPage", {"--page", "p", "--count", "2"}, Action::UsageError, 0, 0, 0, "'--count' counts"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NumberOptionTest, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SortCase {
    const char* text;
    std::optional<int> column;
};

// The text must match exactly. A plain number parser could take "00" and " 1" as 0 and 1, and a
// prefix match would take "names"; here these give no column.
TEST(SortColumnOf, AcceptsDigitsAndNamesOnly) {
    const SortCase cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"4", 4},
        {"name", 0},
        {"karma", 1},
        {"kills", 2},
        {"fame", 3},
        {"guild", 4},
        {"5", std::nullopt},
        {"-1", std::nullopt},
        {"00", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
        {"NAME", std::nullopt},
        {"names", std::nullopt},
    };
    for (const SortCase& c : cases) EXPECT_EQ(varkon::cli::SortColumnOf(c.text), c.column) << "'" << c.text << "'";
}

// Both styles' help name every option; each speaks of its own system only.
struct HelpStyleCase {
    const char* name;
    varkon::cli::HelpStyle style;
    std::vector<const char*> says;
    // Pieces of the other system's text, so that a mix-up of the two styles fails.
    std::vector<const char*> never;
};

void PrintTo(const HelpStyleCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageTextTest : public ::testing::TestWithParam<HelpStyleCase> {};

// The option list is common to both styles, and the row adds what differs. The checks do not stop
// the test, so one run reports each wrong piece.
TEST_P(UsageTextTest, NamesEveryOptionInItsSystemsWords) {
    const std::string_view usage = varkon::cli::UsageText(GetParam().style);
    for (const char* option : {"--page FILE", "--filter TEXT", "--sort COLUMN", "--format", "--timeout SECONDS",
                               "--watch SECONDS", "--count N", "--friends [FILE]", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string_view::npos) << option;
    for (const char* text : GetParam().says) EXPECT_NE(usage.find(text), std::string_view::npos) << text;
    for (const char* text : GetParam().never) EXPECT_EQ(usage.find(text), std::string_view::npos) << text;
    EXPECT_TRUE(usage.starts_with("Usage: varkon-players "));
    EXPECT_TRUE(usage.ends_with("\n"));
}

// "SIG" is kept short to rule out SIGINT and SIGTERM at once in the Windows text. The struct is
// spelled out in each value because Values() cannot deduce a type from bare braces.
INSTANTIATE_TEST_SUITE_P(
    Styles, UsageTextTest,
    ::testing::Values(
        HelpStyleCase{"Posix", varkon::cli::HelpStyle::Posix, {"SIGINT or SIGTERM", "grep "}, {"/?", "findstr"}},
        HelpStyleCase{"Windows",
                      varkon::cli::HelpStyle::Windows,
                      {"--help, -h, /?", "Ctrl+C or Ctrl+Break", "findstr ", "%APPDATA%", "chcp 65001", "UTF-8"},
                      {"SIG", "grep"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "-h" and "/?" ask for help only in the Windows style; elsewhere they are a wrong call as before.
TEST(ParseCommandLine, WindowsSpellingsOfHelp) {
    using varkon::cli::HelpStyle;
    for (const std::string_view spelling : {"-h", "/?"}) {
        // The unknown "--bogus" comes second, so Help in the Windows style also shows that an
        // error behind the help word does not count.
        const std::vector<std::string_view> args = {spelling, "--bogus"};
        EXPECT_EQ(varkon::cli::ParseCommandLine(args, HelpStyle::Windows).action, Action::Help) << spelling;
        EXPECT_EQ(varkon::cli::ParseCommandLine(args, HelpStyle::Posix).action, Action::UsageError) << spelling;
    }
}

} // namespace
