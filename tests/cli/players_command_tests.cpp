// SPDX-License-Identifier: MIT
// Runs the built varkon-players on saved pages and checks what it prints and how it exits.
#include "child_process.h"
#include "core/text/codepage1251.h"
#include "same_rows_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Starts the built program as a child process and checks its exit status, standard output and
// standard error. Fixture pages are compared with text written out here, while the larger sample
// page is compared with orders and filters worked out again in the test. Status 0 means success, 1
// a page that cannot be used, and 2 a wrong call or a bad friends file. TsvRows splits TSV output
// into fields that later checks index by column, from 0 for the name to 4 for the guild. Global
// tables use constants defined above them, so the order of definition matters.
const std::string kBinary = VARKON_PLAYERS_BINARY;
const std::string kSourceDir = VARKON_SOURCE_DIR;
const std::string kSample = kSourceDir + "/data/sample-status.raw";
const std::string kSamplePlayers = "300"; // data/README.md: the sample holds 300 players the rules keep

std::string Fixture(const std::string& name) {
    return kSourceDir + "/tests/data/" + name;
}

using Result = varkon::testsupport::ChildRun;

// Runs the command with args, standard input from stdinPath (or /dev/null), and collects its output and exit status.
Result RunPlayers(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null") {
    varkon::testsupport::ChildOptions options;
    // With /dev/null a child that reads its input meets the end at once instead of waiting on the
    // terminal of the test run.
    options.stdinPath = stdinPath;
    return varkon::testsupport::RunChild(kBinary, args, options);
}

// Keeps empty parts, so n separators give n + 1 parts: "a\n" split at the line break becomes "a"
// and "", and an empty text gives one empty part. front() and back() of the result therefore exist
// whatever the program printed.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The data lines of a TSV output, each split into its five fields.
std::vector<std::vector<std::string>> TsvRows(const std::string& out) {
    std::vector<std::string> lines = Split(out, '\n');
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "name\tkarma\tkills\tfame\tguild");
    EXPECT_EQ(lines.back(), "") << "the last line must end with LF";
    std::vector<std::vector<std::string>> rows;
    // Leaves out the header at the front and the empty part behind the final LF; with fewer than
    // three parts the loop does not run.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        rows.push_back(Split(lines[i], '\t'));
        // A tab inside a field is printed as an escape, so a real tab is a separator and five
        // fields are due.
        EXPECT_EQ(rows.back().size(), 5u) << lines[i];
    }
    return rows;
}

// A plain pointer, so it can be added to a std::string but not to a literal; that is why some rows
// below wrap it in std::string first.
const char* const kHeader = "name\tkarma\tkills\tfame\tguild\n";

struct OutputCase {
    const char* name;
    std::vector<std::string> args; // "@X" is replaced by the path of fixture X
    std::string out;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) {
    return out << c.name;
}

std::vector<std::string> Resolve(const std::vector<std::string>& args) {
    std::vector<std::string> resolved;
    for (const std::string& arg : args) resolved.push_back(arg.starts_with("@") ? Fixture(arg.substr(1)) : arg);
    return resolved;
}

class FixtureOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(FixtureOutputTest, PrintsExactly) {
    const Result result = RunPlayers(Resolve(GetParam().args));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, GetParam().out);
}

// cli-list.raw, page order: bob, "", Alice, Mark, ARTHUR, Ёжик, ёлка; a row with karma '1,234' is dropped.
const std::string kBob = "bob\t5\t1\t10\tGuards\n";
// The name and the guild are both empty, so the line starts and ends with a tab. Such a row is
// kept and goes behind the rows with text when a text column is sorted.
const std::string kNoName = "\t-3\t2\t10\t\n";
const std::string kAlice = "Alice\t12\t3\t30\t\xD0\x92\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB8\n";
// The guild differs from bob's in case alone, which makes a tie when sorting by guild and leaves
// the page order to decide.
const std::string kMark = "Mark\t5\t4\t20\tguards\n";
const std::string kArthur = "ARTHUR\t0\t5\t20\t\n";
const std::string kHedgehog = "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\t7\t6\t40\t\xD0\xB2\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB8\n";
const std::string kFir = "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\t5\t7\t10\t\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB8\n";

// cli-question-mark.raw, page order: Who?, Ёж?, Ежевика, plain (guild "?").
const std::string kWho = "Who?\t1\t2\t3\t\n";
const std::string kHedgehogAsks = "\xD0\x81\xD0\xB6?\t4\t5\t6\t\n";
// Begins with U+0415, not with U+0401 as the row above, and the filters must keep the two letters
// apart.
const std::string kBlackberry = "\xD0\x95\xD0\xB6\xD0\xB5\xD0\xB2\xD0\xB8\xD0\xBA\xD0\xB0\t7\t8\t9\t\n";

// Text columns sort by their lower-cased Windows-1251 bytes with empty texts last, number columns
// from high to low, and ties keep the page order. By karma this gives 12, 7, the three fives as
// they stand on the page, 0 and -3. By guild, U+0451 is byte B8 and comes before the letter at E2,
// although the alphabet has them the other way round. TSV shows byte 98 as a visible hex escape,
// while JSON writes it as the character U+0098.
const OutputCase kOutputCases[] = {
    {"WorkedExample",
     {"--page", "@cli-worked-example.raw"},
     std::string(kHeader) + "Bob\t-12\t3\t1500\t\nAnna\t7\t0\t16\tKnights\n"},
    {"WorkedExampleJson",
     {"--page", "@cli-worked-example.raw", "--format", "json"},
     "[\n{\"name\": \"Bob\", \"karma\": -12, \"kills\": 3, \"fame\": 1500, \"guild\": \"\"},\n"
     "{\"name\": \"Anna\", \"karma\": 7, \"kills\": 0, \"fame\": 16, \"guild\": \"Knights\"}\n]\n"},
    {"TableOfNobodyTsv", {"--page", "@table_without_players.raw"}, kHeader},
    {"TableOfNobodyJson", {"--page", "@table_without_players.raw", "--format", "json"}, "[]\n"},
    {"ListPageOrder",
     {"--page", "@cli-list.raw"},
     kHeader + kBob + kNoName + kAlice + kMark + kArthur + kHedgehog + kFir},
    {"FilterSearchesNamesOnly", {"--page", "@cli-list.raw", "--filter", "ar"}, kHeader + kMark + kArthur},
    {"FilterUtf8CapitalYo", {"--page", "@cli-list.raw", "--filter", "\xD0\x81"}, kHeader + kHedgehog + kFir},
    {"FilterWithoutMatch", {"--page", "@cli-list.raw", "--filter", "zz", "--sort", "name"}, kHeader},
    {"SortByName",
     {"--page", "@cli-list.raw", "--sort", "name"},
     kHeader + kAlice + kArthur + kBob + kMark + kHedgehog + kFir + kNoName},
    {"SortByColumnOne",
     {"--page", "@cli-list.raw", "--sort", "1"},
     kHeader + kAlice + kHedgehog + kBob + kMark + kFir + kArthur + kNoName},
    {"SortByKills",
     {"--page", "@cli-list.raw", "--sort", "kills"},
     kHeader + kFir + kHedgehog + kArthur + kMark + kAlice + kNoName + kBob},
    {"SortByFame",
     {"--page", "@cli-list.raw", "--sort=3"},
     kHeader + kHedgehog + kAlice + kMark + kArthur + kBob + kNoName + kFir},
    {"SortByGuild",
     {"--page", "@cli-list.raw", "--sort", "guild"},
     kHeader + kBob + kMark + kFir + kAlice + kHedgehog + kNoName + kArthur},
    {"FilterCharacterOutsideTheCodePageMatchesNothing",
     {"--page", "@cli-question-mark.raw", "--filter", "\xE6\xBC\xA2"},
     kHeader},
    {"FilterCyrillicThenOutsideTheCodePageMatchesNothing",
     {"--page", "@cli-question-mark.raw", "--filter", "\xD0\x81\xD0\xB6\xE6\xBC\xA2"},
     kHeader},
    {"FilterQuestionMarkMatchesOnlyQuestionMarks",
     {"--page", "@cli-question-mark.raw", "--filter", "?"},
     kHeader + kWho + kHedgehogAsks},
    {"FilterCyrillicCapitals",
     {"--page", "@cli-question-mark.raw", "--filter", "\xD0\x81\xD0\x96"},
     kHeader + kHedgehogAsks},
    {"FilterCyrillicSmall",
     {"--page", "@cli-question-mark.raw", "--filter", "\xD0\xB5\xD0\xB6"},
     kHeader + kBlackberry},
    {"FilterThenSort",
     {"--page", "@cli-list.raw", "--filter", "A", "--sort", "kills"},
     kHeader + kArthur + kMark + kAlice},
    {"EscapesTsv",
     {"--page", "@cli-escapes.raw"},
     std::string(kHeader) + "Tab\\there\t1\t2\t3\tback\\\\slash\n" + "Say \"hi\"\t1\t2\t3\t\\x01\\x1f\\x7f\n" +
         "\\x98\xE2\x82\xAC\xD0\x81\xD1\x91\t1\t2\t3\t&nbsp;\n"},
    {"EscapesJson",
     {"--page", "@cli-escapes.raw", "--format", "json"},
     "[\n{\"name\": \"Tab\\there\", \"karma\": 1, \"kills\": 2, \"fame\": 3, \"guild\": \"back\\\\slash\"},\n"
     "{\"name\": \"Say \\\"hi\\\"\", \"karma\": 1, \"kills\": 2, \"fame\": 3, \"guild\": \"\\u0001\\u001f\x7f\"},\n"
     "{\"name\": \"\xC2\x98\xE2\x82\xAC\xD0\x81\xD1\x91\", \"karma\": 1, \"kills\": 2, \"fame\": 3, "
     "\"guild\": \"&nbsp;\"}\n]\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FixtureOutputTest, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SameRowsAsTheWindow : public testing::TestWithParam<varkon::reference::SameRowsCase> {};

// The window shows the same names for the same filters (tests/qt/window).
TEST_P(SameRowsAsTheWindow, ShowsTheNamesTheFilterKeeps) {
    const Result result = RunPlayers({"--page", VARKON_SAME_ROWS_PAGE, "--filter", GetParam().filter});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> names;
    for (const std::vector<std::string>& row : TsvRows(result.out)) names.push_back(row.at(0));
    EXPECT_EQ(names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Filters, SameRowsAsTheWindow, testing::ValuesIn(varkon::reference::kSameRowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayersCommand, ReadsStandardInputForDash) {
    const Result fromFile = RunPlayers({"--page", Fixture("cli-list.raw"), "--sort", "guild"});
    const Result fromStdin = RunPlayers({"--page", "-", "--sort", "guild"}, Fixture("cli-list.raw"));
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, fromFile.out);
    // Equal output alone would also hold if both runs printed the same wrong text, so the start is
    // checked too: by guild, bob comes first.
    EXPECT_EQ(fromStdin.out.substr(0, std::string(kHeader).size() + kBob.size()), kHeader + kBob);
}

struct BadCallCase {
    const char* name;
    std::vector<std::string> args;
    std::string errorLine; // the first line on standard error
};

std::ostream& operator<<(std::ostream& out, const BadCallCase& c) {
    return out << c.name;
}

class BadCallTest : public testing::TestWithParam<BadCallCase> {};

// Nothing may reach standard output on a wrong call, so a program reading it from a pipe gets no
// half result. The message comes first and the usage text follows it.
TEST_P(BadCallTest, ExitsTwoWithUsageOnStandardError) {
    const Result result = RunPlayers(GetParam().args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    const std::size_t lineEnd = result.err.find('\n');
    // Must stop here when there is no line break: lineEnd would be npos, and npos + 1 wraps to 0.
    ASSERT_NE(lineEnd, std::string::npos) << result.err;
    EXPECT_EQ(result.err.substr(0, lineEnd), GetParam().errorLine);
    EXPECT_TRUE(result.err.substr(lineEnd + 1).starts_with("Usage: varkon-players [--page FILE]")) << result.err;
}

// Where a row names the sample, the page is readable, so what fails is the option under test. "ab"
// plus D0 ends in the middle of a two-byte character, and the filter is refused as a whole, not
// cut back to "ab".
const BadCallCase kBadCalls[] = {
    {"UnknownOption", {"--page", kSample, "--verbose"}, "varkon-players: unknown option '--verbose'"},
    {"MissingValue", {"--page", kSample, "--filter"}, "varkon-players: option '--filter' needs a value"},
    {"MissingPageValue", {"--page"}, "varkon-players: option '--page' needs a value"},
    {"ColumnOutOfRange", {"--page", kSample, "--sort", "5"}, "varkon-players: no such column '5'"},
    {"ColumnNegative", {"--page", kSample, "--sort", "-1"}, "varkon-players: no such column '-1'"},
    {"UnknownFormat", {"--page", kSample, "--format", "csv"}, "varkon-players: no such format 'csv'"},
    {"ExtraArgument", {"--page", kSample, "more"}, "varkon-players: unexpected argument 'more'"},
    {"FilterNotUtf8",
     {"--page", kSample, "--filter", "\xFF"},
     "varkon-players: the text of '--filter' is not valid UTF-8"},
    {"FilterCutUtf8",
     {"--page", kSample, "--filter", "ab\xD0"},
     "varkon-players: the text of '--filter' is not valid UTF-8"},
    {"WatchWithPage",
     {"--page", kSample, "--watch", "5"},
     "varkon-players: '--watch' fetches from the status server and cannot read '--page'"},
    {"TimeoutNotANumber",
     {"--page", kSample, "--timeout", "5s"},
     "varkon-players: '--timeout' takes whole seconds from 0 to 86400, not '5s'"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadCallTest, testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayersCommand, HelpPrintsUsageAndSucceeds) {
    const Result result = RunPlayers({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("Usage: varkon-players [--page FILE]")) << result.out;
}

TEST(PlayersCommand, VersionPrintsTheProjectVersionAndSucceeds) {
    const Result result = RunPlayers({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, std::string("varkon-players ") + VARKON_VERSION + "\n");
}

struct UnreadableCase {
    const char* name;
    std::string path;
    std::string reason;
};

std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) {
    return out << c.name;
}

class UnreadableFileTest : public testing::TestWithParam<UnreadableCase> {};

// The call itself is well formed, so the status is 1 and no usage text follows; comparing the
// whole of standard error ensures the single line.
TEST_P(UnreadableFileTest, ExitsOneWithOneLineNamingFileAndReason) {
    const Result result = RunPlayers({"--page", GetParam().path, "--sort", "name"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "varkon-players: " + GetParam().path + ": " + GetParam().reason + "\n");
}

// Fixture("") is the folder itself. On Linux a folder can be opened read-only and fails only when
// it is read, so an error after a successful open has to be reported too.
const UnreadableCase kUnreadable[] = {
    {"Missing", Fixture("no-such-page.raw"), "No such file or directory"},
    {"Directory", Fixture(""), "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFileTest, testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of size zero bytes in the test's temporary folder, made without writing them (sparse).
std::string ZeroFile(const std::string& name, off_t size) {
    // The process number keeps test processes that run side by side from using the same file.
    const std::string path = testing::TempDir() + "varkon-players-" + std::to_string(::getpid()) + "-" + name;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Not an ASSERT, since that returns without a value and so does not compile in a function that
    // returns a string.
    EXPECT_GE(descriptor, 0) << path;
    EXPECT_EQ(::ftruncate(descriptor, size), 0) << path;
    ::close(descriptor);
    return path;
}

constexpr off_t kBound = off_t(256) << 20; // the bound of a fetched answer, 256 MiB

struct RejectedInputCase {
    const char* name;
    std::string page;      // the --page value; "@N" is a zero file of N bytes
    std::string stdinPath; // standard input
    std::string shownName; // how the message names the input; "@" for the zero file's path
    std::string reason;
};

std::ostream& operator<<(std::ostream& out, const RejectedInputCase& c) {
    return out << c.name;
}

class RejectedInputTest : public testing::TestWithParam<RejectedInputCase> {};

TEST_P(RejectedInputTest, ExitsOneWithOneLineAndPrintsNothing) {
    const RejectedInputCase& c = GetParam();
    std::string page = c.page;
    if (page.starts_with("@")) page = ZeroFile(c.name, off_t(std::stoll(page.substr(1))));
    const Result result = RunPlayers({"--page", page, "--format", "json"}, c.stdinPath);
    // The mark is looked for in c.page because page now holds a path. The file goes before the
    // checks, so a failing one does not leave it behind.
    if (c.page.starts_with("@")) std::remove(page.c_str());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "varkon-players: " + (c.shownName == "@" ? page : c.shownName) + ": " + c.reason + "\n");
}

const std::string kTooLarge = "larger than 256 MiB, reading stopped";
const std::string kEmpty = "empty, the response has no bytes";
const std::string kNoTable = "no player table in the answer";

// /dev/zero never ends, so its rows pass only if the program stops reading by its own count; no
// file size could tell it. The row of kBound + 1 bytes tests the first size that is refused. The
// message names a file by its path and the dash as "standard input".
const RejectedInputCase kRejectedInputs[] = {
    {"EndlessFile", "/dev/zero", "/dev/null", "/dev/zero", kTooLarge},
    {"EndlessStandardInput", "-", "/dev/zero", "standard input", kTooLarge},
    {"FileOneByteOverTheBound", "@" + std::to_string(kBound + 1), "/dev/null", "@", kTooLarge},
    {"EmptyFile", "@0", "/dev/null", "@", kEmpty},
    {"EmptyStandardInput", "-", "/dev/null", "standard input", kEmpty},
    // An error page is a failure, not a server with nobody on it.
    {"NoPlayerTable", Fixture("cli-not-found.raw"), "/dev/null", Fixture("cli-not-found.raw"), kNoTable},
    {"NoPlayerTableOnStandardInput", "-", Fixture("cli-not-found.raw"), "standard input", kNoTable},
};

INSTANTIATE_TEST_SUITE_P(Cases, RejectedInputTest, testing::ValuesIn(kRejectedInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer of exactly the bound is read whole: 256 MiB of NUL bytes, read to the end, hold no table.
TEST(PlayersCommand, ReadsAFileOfExactlyTheBound) {
    // Seeing kNoTable and not kTooLarge proves that the limit itself is still allowed; together
    // with the row of one byte more this fixes the edge.
    const std::string page = ZeroFile("exactly-the-bound", kBound);
    const Result result = RunPlayers({"--page", page});
    std::remove(page.c_str());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "varkon-players: " + page + ": " + kNoTable + "\n");
    EXPECT_EQ(result.out, "");
}

// Undoes the TSV escapes: \\, \t, \n, \r, and \xHH (lowercase) for the character U+00HH.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash with nothing behind it is kept as it is, which also keeps the ++i below
        // inside the text.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char kind = field[++i];
        if (kind == 'x') {
            const std::string digits = field.substr(i + 1, 2);
            EXPECT_EQ(digits.size(), 2u) << field;
            EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << field;
            const unsigned code = static_cast<unsigned>(std::stoul(digits, nullptr, 16));
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else {
                // Two bytes of UTF-8: for hex 98 the upper bits give C0 | 2 = C2 and the lower six
                // give 80 | 18 = 98, so the result is C2 98.
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            // Moves to the second digit, and the loop's own step goes past it.
            i += 2;
        } else {
            out += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind;
        }
    }
    return out;
}

// Texts that would drive a terminal reach it as visible escapes, and unescaping gives the page's texts back.
TEST(PlayersCommand, TsvShowsTerminalControlsAsEscapes) {
    const Result result = RunPlayers({"--page", Fixture("cli-terminal-control.raw")});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string name = "\\x1b[31mRED \\x1b]0;pwned\\x07";
    // The page's text ends in a real backslash and an x. Its backslash is printed doubled, so it
    // cannot be read back as the start of a hex escape.
    const std::string guild = "\\x08\\t\\x0c\\x1b\\x1f\\x7f\\x98\\\\x";
    const std::string second = "\xE2\x80\xBA\xE2\x82\xAC\xD0\x81"; // $9B $88 $A8 are no controls
    EXPECT_EQ(result.out, kHeader + name + "\t1\t2\t3\t" + guild + "\n" + second + "\t4\t5\t6\t\n");
    for (const char c : result.out) {
        // char may be signed, and then the bytes of Cyrillic letters would be negative and count
        // as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n') << "control byte " << unsigned(byte);
        EXPECT_NE(byte, 0x7F);
    }
    // U+0098 is a control character too, but its UTF-8 bytes C2 98 are both above 0x7F, so the
    // loop above cannot notice it.
    EXPECT_EQ(result.out.find("\xC2\x98"), std::string::npos);
    const auto rows = TsvRows(result.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Unescape(rows[0][0]), "\x1b[31mRED \x1b]0;pwned\x07");
    EXPECT_EQ(Unescape(rows[0][4]), "\x08\t\x0c\x1b\x1f\x7f\xC2\x98\\x");
    EXPECT_EQ(Unescape(rows[1][0]), second);
}

// The bundled sample, checked against rules written out here rather than against saved output.
class SamplePage : public testing::Test {
protected:
    // Runs the program on the sample with extra options added and returns the rows. Without extras
    // the rows are in page order, which the tests use as the base for their expected results.
    static std::vector<std::vector<std::string>> Rows(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--page", kSample};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result result = RunPlayers(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return TsvRows(result.out);
    }

    // Turns the printed UTF-8 back into Windows-1251 before lower-casing, because the order and
    // the filter work on bytes of that code page.
    static std::string LowerKey(const std::string& field) {
        return varkon::text::LowerCase1251(varkon::text::Utf8ToCp1251(field));
    }
};

TEST_F(SamplePage, ListsEveryPlayerInPageOrder) {
    const auto rows = Rows({});
    EXPECT_EQ(std::to_string(rows.size()), kSamplePlayers);
    // These flags show that the sample really holds the awkward kinds of row; without them the
    // tests below could pass on a page too simple to tell.
    bool negativeKarma = false;
    bool emptyGuild = false;
    bool cyrillicName = false;
    for (const auto& row : rows) {
        negativeKarma |= row[1].starts_with("-");
        emptyGuild |= row[4].empty();
        cyrillicName |= row[0].find("\xD1\x91") != std::string::npos || row[0].find("\xD0\x81") != std::string::npos;
        EXPECT_EQ(row[0].find('<'), std::string::npos) << "tags left in " << row[0];
        EXPECT_NE(row[4], "&nbsp");
    }
    EXPECT_TRUE(negativeKarma);
    EXPECT_TRUE(emptyGuild);
    EXPECT_TRUE(cyrillicName);
}

// Works out each order again from the unsorted rows and compares whole rows, so a swap of two
// different players with equal keys is noticed as well.
TEST_F(SamplePage, EverySortIsTheStableOrderOfItsRule) {
    const auto pageOrder = Rows({});
    for (int column = 0; column < 5; ++column) {
        auto expected = pageOrder;
        if (column == 0 || column == 4) {
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                const std::string x = LowerKey(a[column]);
                const std::string y = LowerKey(b[column]);
                // Puts empty texts last. For two empty texts the result is false, so they count as
                // equal, as stable_sort requires.
                if (x.empty() || y.empty()) return !x.empty() && y.empty();
                return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
                    // Compared as signed, Cyrillic bytes from 0x80 up would come before the Latin
                    // letters.
                    return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
                });
            });
        } else {
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                // Compares as numbers from high to low: 12 goes before 7 and 7 before -3, while as
                // text "7" would beat "12".
                return std::stoll(a[column]) > std::stoll(b[column]);
            });
        }
        EXPECT_EQ(Rows({"--sort", std::to_string(column)}), expected) << "column " << column;
    }
}

TEST_F(SamplePage, FilterKeepsNamesContainingItInAnyCase) {
    const auto pageOrder = Rows({});
    for (const std::string filter : {"\xD0\x81", "a", "AR", "\xD0\xB6\xD1\x91"}) {
        std::vector<std::vector<std::string>> expected;
        const std::string key = LowerKey(filter);
        for (const auto& row : pageOrder)
            if (LowerKey(row[0]).find(key) != std::string::npos) expected.push_back(row);
        // With no row or all rows expected, the comparison would say little about the filter, so
        // each filter must keep some rows and drop some.
        EXPECT_FALSE(expected.empty()) << filter;
        EXPECT_LT(expected.size(), pageOrder.size()) << filter;
        EXPECT_EQ(Rows({"--filter", filter}), expected) << filter;
    }
}

TEST_F(SamplePage, JsonHoldsTheSameRows) {
    const auto rows = Rows({"--sort", "fame"});
    const Result json = RunPlayers({"--page", kSample, "--sort", "fame", "--format", "json"});
    ASSERT_EQ(json.status, 0);
    std::vector<std::string> lines = Split(json.out, '\n');
    // 300 rows give 303 parts. A wrong count stops the test, because the loop reads lines[i + 1]
    // for each row.
    ASSERT_EQ(lines.size(), rows.size() + 3) << "'[', one object a line, ']' and the final LF";
    EXPECT_EQ(lines.front(), "[");
    EXPECT_EQ(lines[lines.size() - 2], "]");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The figures are printed alike in both formats, so the TSV fields can be pasted in; the
        // texts of names and guilds are left out because their escapes differ.
        const std::string numbers =
            ", \"karma\": " + rows[i][1] + ", \"kills\": " + rows[i][2] + ", \"fame\": " + rows[i][3] + ", \"guild\": ";
        EXPECT_TRUE(lines[i + 1].starts_with("{\"name\": \"")) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find(numbers), std::string::npos) << lines[i + 1];
        EXPECT_TRUE(lines[i + 1].ends_with(i + 1 < rows.size() ? "}," : "}")) << lines[i + 1];
    }
}

} // namespace

namespace {

// --friends keeps the players its file names, in page order, with the other options as ever.
struct FriendsCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> names; // UTF-8, in output order
};

std::ostream& operator<<(std::ostream& out, const FriendsCase& c) {
    return out << c.name;
}

class FriendsOutputTest : public testing::TestWithParam<FriendsCase> {};

TEST_P(FriendsOutputTest, PrintsOnlyFriends) {
    varkon::testsupport::ChildOptions options;
    // Points the program's configuration folder at a fixture, so "--friends" without a file does
    // not read the friends of the user who runs the tests.
    options.setEntries = {"XDG_CONFIG_HOME=" + Fixture("friends-config")};
    std::vector<std::string> args = {"--page", kSample};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Result result = varkon::testsupport::RunChild(kBinary, args, options);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> names;
    for (const auto& row : TsvRows(result.out)) names.push_back(row[0]);
    EXPECT_EQ(names, GetParam().names);
}

// The file after "--friends" may be left out even when another option follows: with "--friends
// --sort name" the configured file is used and the sorting still works. By name, the Cyrillic one
// comes last, as its lower-cased first byte in Windows-1251 is B8. With the filter "E" a player
// must be a friend and also match, which leaves one of three.
const FriendsCase kFriendsCases[] = {
    {"TheWindowsFile", {"--friends"}, {"Zu", "Ёллин", "Rekianian"}},
    {"AFileNamed", {"--friends", Fixture("friends-config/varkon-status/friends.txt")}, {"Zu", "Ёллин", "Rekianian"}},
    {"AFileAttached",
     {"--friends=" + Fixture("friends-config/varkon-status/friends.txt")},
     {"Zu", "Ёллин", "Rekianian"}},
    {"BeforeAnotherOption", {"--friends", "--sort", "name"}, {"Rekianian", "Zu", "Ёллин"}},
    {"UnderTheFilter", {"--filter", "E", "--friends"}, {"Rekianian"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FriendsOutputTest, testing::ValuesIn(kFriendsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadFriendsCase {
    const char* name;
    std::string path;
    std::string error;
};

std::ostream& operator<<(std::ostream& out, const BadFriendsCase& c) {
    return out << c.name;
}

class BadFriendsFileTest : public testing::TestWithParam<BadFriendsCase> {};

// A bad friends file ends with status 2 like a wrong call, but without the usage text, while an
// unusable page gives 1.
TEST_P(BadFriendsFileTest, ExitsTwoWithOneLineNamingTheFileAndLine) {
    const Result result = RunPlayers({"--page", kSample, "--friends", GetParam().path});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "varkon-players: " + GetParam().error + "\n");
}

// The ":2" is the number of the line at fault; the other two rows fail for the path as a whole and
// show no line number.
const BadFriendsCase kBadFriends[] = {
    {"Missing", Fixture("no-such-friends.txt"), Fixture("no-such-friends.txt") + ": no such friends file"},
    {"Directory", Fixture("friends-config"), Fixture("friends-config") + ": Is a directory"},
    {"NotUtf8", Fixture("friends-bad-line.txt"), Fixture("friends-bad-line.txt") + ":2: not UTF-8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadFriendsFileTest, testing::ValuesIn(kBadFriends),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
