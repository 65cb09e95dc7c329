// SPDX-License-Identifier: MIT
// Runs the built varkon-players without --page against the local test server.
#include "child_process.h"
#include "test_server.h"

#include "loopback_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using varkon::testsupport::ConnectionScript;
using varkon::testsupport::Ending;
using varkon::testsupport::LoopbackRequest;
using varkon::testsupport::Milliseconds;
using varkon::testsupport::Piece;
using varkon::testsupport::TestServer;

// A file that can't be opened reads as an empty string, not as an error. Tests that need a fixture
// therefore assert that the text isn't empty, and the polling loop in StopSignalEndsCleanly can
// call this before the child has written anything. Binary mode keeps the raw bytes of the pages as
// they are.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Fixture(const char* name) {
    return std::string(VARKON_TEST_DATA_DIR) + "/" + name;
}

using PlayersRun = varkon::testsupport::ChildRun;
using PlayersChild = varkon::testsupport::ChildProcess;

// The value of an environment variable, "" when it is not set.
std::string EnvironmentValue(const char* name) {
    // getenv returns null for a name that isn't set, and building a std::string from null is
    // undefined, hence the test in the return below.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Starts varkon-players with args and VARKON_STATUS_SERVER=server (unset when empty) plus the
// "NAME=value" entries of extraEnv; stderr goes to the file errPath (a terminal when it is a
// pty's name) or is collected.
PlayersChild StartPlayers(const std::vector<std::string>& args, const std::string& server,
                          const std::string& errPath = {}, const std::vector<std::string>& extraEnv = {}) {
    varkon::testsupport::ChildOptions options;
    options.errPath = errPath;
    // The variable is named here even when server is empty, so that a value set in the shell that
    // runs the tests doesn't decide where the child connects.
    options.unsetNames = {"VARKON_STATUS_SERVER"};
    // Each extra name is also listed for unsetting, so that the inherited value doesn't stay
    // beside the new one. "LANG=el_GR.UTF-8" gives "LANG"; an entry without '=' would be taken
    // whole, because find then returns npos.
    for (const std::string& entry : extraEnv) options.unsetNames.push_back(entry.substr(0, entry.find('=')));
    options.setEntries = extraEnv;
    // An empty server adds no entry at all, which is different from an entry with an empty value:
    // the child then sees the variable as unset.
    if (!server.empty()) options.setEntries.push_back("VARKON_STATUS_SERVER=" + server);
    return varkon::testsupport::StartChild(VARKON_PLAYERS_BINARY, args, options);
}

// Waits for the child to end, killing it after limit, and collects what it wrote.
PlayersRun FinishPlayers(const PlayersChild& child, std::chrono::milliseconds limit = 10s) {
    return varkon::testsupport::FinishChild(child, limit);
}

// The environment entries that make a child speak language: LANG set, every other locale setting emptied.
std::vector<std::string> LanguageEnvironment(const std::string& language) {
    // Setting LANG alone wouldn't be enough, since LC_ALL and the single LC_ settings take
    // precedence over it, and LANGUAGE does so for gettext messages. An empty value counts as not
    // set in the locale lookup, so "LC_ALL=" lets LANG decide.
    std::vector<std::string> entries{"LANG=" + language};
    for (const char* name :
         {"LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC", "LC_TIME", "LC_MONETARY",
          "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        entries.push_back(std::string(name) + "=");
    return entries;
}

// Runs varkon-players as StartPlayers does; killed after 10 s.
PlayersRun RunPlayers(const std::vector<std::string>& args, const std::string& server, const std::string& errPath = {},
                      const std::vector<std::string>& extraEnv = {}) {
    // This returns when the child has ended or was killed, so a test can look at what the server
    // recorded straight afterwards. A test that has to act on a running child calls StartPlayers
    // and FinishPlayers itself.
    return FinishPlayers(StartPlayers(args, server, errPath, extraEnv));
}

// One set of command line options, passed unchanged to both the fetching run and the --page run,
// so the two outputs differ only if the source of the page matters.
struct OptionsCase {
    const char* name;
    std::vector<std::string> options;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class FetchedTableTest : public ::testing::TestWithParam<OptionsCase> {};

// The fetched page prints exactly as the same page read with --page does.
TEST_P(FetchedTableTest, PrintsTheTableOfTheFetchedPage) {
    const std::string page = ReadFile(Fixture("fetch_page.raw"));
    ASSERT_FALSE(page.empty());
    // The page is sent in two parts with a pause of 30 ms, so the client can't count on getting it
    // in a single read. The fixture must hold at least 100 bytes, because substr(100) throws on a
    // shorter text.
    TestServer server({ConnectionScript{true, {Piece{page.substr(0, 100)}, Piece{page.substr(100), 30ms}}}});
    const PlayersRun fetched = RunPlayers(GetParam().options, server.address());
    std::vector<std::string> withPage = GetParam().options;
    withPage.insert(withPage.begin(), {"--page", Fixture("fetch_page.raw")});
    // With an empty server the variable is unset and the table can come only from the file.
    const PlayersRun saved = RunPlayers(withPage, "");
    EXPECT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(fetched.err, "");
    // The saved run is the yardstick for the comparison below, so the test stops here if it
    // failed. The fetched run is checked with EXPECT, which still lets its output be compared.
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Without this, two outputs that both lack the players would compare equal and pass. All three
    // option sets keep Anna, the filter "ann" included, since it matches without regard to case.
    EXPECT_NE(saved.out.find("Anna"), std::string::npos);
    EXPECT_EQ(fetched.out, saved.out);
    // Comparing the whole list checks two things at once: the client connected a single time, and
    // the bytes it sent are the expected request for this port.
    EXPECT_EQ(server.requests(), std::vector<std::string>{LoopbackRequest(server.port())});
}

INSTANTIATE_TEST_SUITE_P(Options, FetchedTableTest,
                         ::testing::Values(OptionsCase{"Plain", {}},
                                           OptionsCase{"SortedJson", {"--sort", "name", "--format", "json"}},
                                           OptionsCase{"Filtered", {"--filter", "ann"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing fetch and what it must leave behind. The address comes from the first of these that
// applies: server when it isn't empty, a TestServer when there are scripts, otherwise a port that
// refuses connections.
struct FailureCase {
    const char* name;
    std::vector<ConnectionScript> scripts; // none: a refusing port
    std::string server;                    // used when set, instead of the test server
    // In the cases below, 2 stands for a server setting that can't be used and 1 for a fetch that
    // was tried and failed.
    int status;
    std::string err; // the whole of standard error; "*" ends a prefix
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class FetchFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FetchFailureTest, SaysWhyAndExitsNonZero) {
    const FailureCase& c = GetParam();
    // Declared outside the branch so that the server lives until the child has ended; a local
    // inside the branch would be gone before the run starts.
    std::unique_ptr<TestServer> server;
    std::string address = c.server;
    if (address.empty() && !c.scripts.empty()) {
        server = std::make_unique<TestServer>(c.scripts);
        address = server->address();
    } else if (address.empty()) {
        // Reached when the case has neither an address nor scripts, as in "Refused".
        address = "127.0.0.1:" + std::to_string(varkon::testsupport::RefusingPort());
    }
    const PlayersRun run = RunPlayers({}, address);
    EXPECT_EQ(run.status, c.status);
    // A failure leaves standard output empty, without even the header line, so a script reading it
    // can't take a failure for an empty player list.
    EXPECT_EQ(run.out, "");
    // For a pattern such as "varkon-players: Windows socket error: *" the star is dropped and the
    // text before it is compared with as many characters of the real output. Patterns without a
    // star must match in full, newline included.
    if (!c.err.empty() && c.err.back() == '*')
        EXPECT_EQ(run.err.substr(0, c.err.size() - 1), c.err.substr(0, c.err.size() - 1)) << run.err;
    else
        EXPECT_EQ(run.err, c.err);
    // Checked for prefix patterns too, where the text after the star is otherwise not compared:
    // the message must still be a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// In "AnswerCutShort" the count covers the body without the header: the table from "<table>" to
// "</table>" is 76 bytes long, against 200 declared. The dash in "PortOutOfRange" is written as
// UTF-8 bytes, and its string literal is split right after them because a hex escape swallows all
// hex digits that follow: "\x93" and "65535" in one literal would be read as one oversized number.
INSTANTIATE_TEST_SUITE_P(
    Failures, FetchFailureTest,
    ::testing::Values(FailureCase{"Refused", {}, "", 1, "varkon-players: Asynchronous socket error 10061\n"},
                      FailureCase{"NothingSent",
                                  {ConnectionScript{true, {}, Ending::Close}},
                                  "",
                                  1,
                                  "varkon-players: the status server 127.0.0.1 port *"},
                      FailureCase{"ResetWhileReading",
                                  {ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}},
                                  "",
                                  1,
                                  "varkon-players: Windows socket error: *"},
                      // A page cut short of its declared length is not the whole list, whatever rows it holds.
                      FailureCase{"AnswerCutShort",
                                  {ConnectionScript{true,
                                                    {Piece{"HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n"
                                                           "<table><tr ><td>Bob</td><td>1</td><td>2</td><td>3</td>"
                                                           "<td></td></tr></table>"}},
                                                    Ending::Close}},
                                  "",
                                  1,
                                  "varkon-players: the answer was cut short: 76 of 200 bytes\n"},
                      FailureCase{"InvalidServerSetting",
                                  {},
                                  "127.0.0.1:http",
                                  2,
                                  "VARKON_STATUS_SERVER=\"127.0.0.1:http\" is not a valid server*"},
                      FailureCase{"PortOutOfRange",
                                  {},
                                  "127.0.0.1:99999",
                                  2,
                                  "VARKON_STATUS_SERVER=\"127.0.0.1:99999\" is not a valid server: the port 99999 is "
                                  "outside 1\xE2\x80\x93"
                                  "65535\n"},
                      // An answer that is not a status page is not a server with nobody on it.
                      FailureCase{"EmptyAnswer",
                                  {ConnectionScript{true, {Piece{"HTTP/1.0 200 OK\r\n\r\n"}}, Ending::Close}},
                                  "",
                                  1,
                                  "varkon-players: no player table in the answer\n"},
                      FailureCase{"AnswerWithoutRowMark",
                                  {ConnectionScript{true,
                                                    {Piece{"HTTP/1.0 503 Service Unavailable\r\n\r\n<html><body>"
                                                           "<p>Busy, try again later</p></body></html>\r\n"}},
                                                    Ending::Close}},
                                  "",
                                  1,
                                  "varkon-players: no player table in the answer\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayersFetch, ResetNamesTheReceiveOperation) {
    // The empty piece sends nothing; its 100 ms separate "<html>" from the reset, giving the
    // client time to read the first bytes and wait for more. A reset sent at once could throw away
    // data the client hasn't read yet.
    TestServer server({ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    const PlayersRun run = RunPlayers({}, server.address());
    EXPECT_EQ(run.status, 1);
    // The tail is searched for instead of comparing the whole line, because this run inherits the
    // locale of the test runner and the system's wording before the code depends on it.
    EXPECT_NE(run.err.find("(10054), on API 'recv'\n"), std::string::npos) << run.err;
}

// A locale and the full error line expected in it. The lines differ only in the system's wording;
// the program's own words, the code 10054 and the name of the operation are the same in all three.
struct LanguageCase {
    const char* name;
    std::string language;
    std::string resetError; // standard error after a reset while reading, UTF-8
    // Defined inside the type as a friend, this is found through the argument's type, which is how
    // the test framework looks for a printer.
    friend void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }
};

class FetchErrorLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The system's part of an error reads in the user's language, in the terminal's UTF-8.
TEST_P(FetchErrorLanguageTest, ResetReadsInTheUsersLanguage) {
    TestServer server({ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    // The third argument stays empty so that standard error is collected; LanguageEnvironment
    // shields the run from the locale of the test runner.
    const PlayersRun run = RunPlayers({}, server.address(), {}, LanguageEnvironment(GetParam().language));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().resetError);
}

// The refused connection is reported as a bare number with no system text in it, so the same line
// is expected whatever the locale.
TEST_P(FetchErrorLanguageTest, RefusedIsTheCodeInEveryLanguage) {
    const std::string address = "127.0.0.1:" + std::to_string(varkon::testsupport::RefusingPort());
    const PlayersRun run = RunPlayers({}, address, {}, LanguageEnvironment(GetParam().language));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "varkon-players: Asynchronous socket error 10061\n");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FetchErrorLanguageTest,
    ::testing::Values(
        LanguageCase{"RussianUtf8", "ru_RU.UTF-8",
                     "varkon-players: Windows socket error: Соединение разорвано другой стороной (10054), on API "
                     "'recv'\n"},
        LanguageCase{"GreekUtf8", "el_GR.UTF-8",
                     "varkon-players: Windows socket error: Η σύνδεση έκλεισε από το ταίρι (10054), on API 'recv'\n"},
        LanguageCase{"C", "C",
                     "varkon-players: Windows socket error: Connection reset by peer (10054), on API 'recv'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard error that is a terminal gets every status text, in UTF-8, one per line.
TEST(PlayersFetch, StatusTextsGoToATerminal) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt have to succeed before the other side can be opened, so both come
    // before its name is handed to the child.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // at once.
    const std::string terminal = ::ptsname(master);
    // The shortest answer that holds a player table: one row mark, no player.
    TestServer server({ConnectionScript{true, {Piece{"<tr "}}, Ending::Close}});
    // The terminal is read only after the child has ended, so everything it shows has to fit in
    // the terminal's buffer. Four short lines do; a test with long output would have to read while
    // the child runs.
    const PlayersRun run = RunPlayers({}, server.address(), terminal);
    EXPECT_EQ(run.status, 0);
    std::string shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The descriptor was made non-blocking, so the loop ends when nothing is left, whether read
    // then reports that it would block or that the other side is closed. A blocking read could
    // hang the test if something still held the terminal open.
    char buffer[4096];
    for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, std::size_t(count));
    ::close(master);
    // The 4 bytes in the third line are the whole answer, "<tr ". It has no HTTP header and no
    // player, yet the run succeeds, because the row mark is enough to make it a player table.
    std::string expected = "Соединение в 127.0.0.1 ...\n"
                           "Соединение с 127.0.0.1 (127.0.0.1) установлено\n"
                           "Прием данных с 127.0.0.1 (127.0.0.1) -> 4 байт\n"
                           "Все\n";
    std::string onTerminal;
    // A terminal by default turns each "\n" written to it into "\r\n", so the carriage returns are
    // dropped before comparing.
    for (char c : shown) {
        if (c != '\r') onTerminal += c;
    }
    EXPECT_EQ(onTerminal, expected);
}

// A status page answer holding one table row per player; names and guilds are Windows-1251 bytes.
struct PageRow {
    std::string name;
    int karma;
    int kills;
    int fame;
    std::string guild;
};

// The heading row is always written, so even an empty list gives a page with a row mark: it reads
// as a server with nobody on it, not as an answer without a table. Texts go in unescaped, so a
// name or guild holding "<" would break the markup.
std::string PageOf(const std::vector<PageRow>& rows) {
    std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\r\n<table>"
                       "<tr ><td>Name</td><td>Karma</td><td>Kills</td><td>Fame</td><td>Guild</td></tr>";
    for (const PageRow& row : rows)
        page += "<tr ><td>" + row.name + "</td><td>" + std::to_string(row.karma) + "</td><td>" +
                std::to_string(row.kills) + "</td><td>" + std::to_string(row.fame) + "</td><td>" + row.guild +
                "</td></tr>";
    return page + "</table>\r\n</body></html>\r\n";
}

ConnectionScript Serving(const std::vector<PageRow>& rows) {
    // PageOf writes no Content-Length, so closing the connection is what marks the end of the
    // page.
    return ConnectionScript{true, {Piece{PageOf(rows)}}, Ending::Close};
}

// Accepts, reads the request and says nothing until the client goes away.
ConnectionScript Silent() {
    // Used with --timeout, which is what makes the client go away; a client without a limit would
    // wait here until RunPlayers kills it.
    return ConnectionScript{true, {}, Ending::Hold};
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SSZ", or -1 when the text has another form.
long long UtcSeconds(const std::string& text) {
    std::tm parts{};
    // Only the length and the separators are tested. A field that doesn't start with a number
    // makes stoi throw, which fails the test. The -1 needs no check by callers: it lies before any
    // start time they compare with.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return -1;
    const auto number = [&](std::size_t at, std::size_t size) { return std::stoi(text.substr(at, size)); };
    // tm counts years from 1900 and months from 0. "1970-01-02T00:00:00Z" becomes year 70, month
    // 0, day 2, which is 86400 seconds.
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    // timegm reads the fields as UTC; mktime would shift the result by the local time zone.
    return static_cast<long long>(::timegm(&parts));
}

long long Now() {
    // Cut to whole seconds like the times in the output. With a fraction kept, a fetch in the same
    // second as the start could seem to come before it.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A stage at which the network falls silent, and the reason the client must give for it.
struct TimeoutCase {
    const char* name;
    std::vector<ConnectionScript> scripts;
    std::string host;   // instead of the test server when set
    bool fullBacklog;   // connection attempts to the test server stay pending
    std::string reason; // after "varkon-players: "; "PORT" stands for the test server's port
};

void PrintTo(const TimeoutCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

// Every stage that waits on the network gives up after --timeout seconds with one line naming the stage.
TEST_P(TimeoutTest, GivesUpWithOneLineNamingTheStage) {
    const TimeoutCase& c = GetParam();
    std::unique_ptr<TestServer> server;
    std::string address = c.host;
    std::string reason = c.reason;
    if (address.empty()) {
        varkon::testsupport::ServerOptions options;
        // The 8 s have to stay above the 7 s bound at the end of the test, or a connection that
        // got through late could pass for a timeout.
        if (c.fullBacklog) options.holdBacklog = 8s;
        server = std::make_unique<TestServer>(c.scripts, options);
        address = server->address();
        // The port is known only once the server runs, hence the placeholder. Each case that uses
        // the server must have "PORT" in its reason, because replace throws when find returns
        // npos.
        reason.replace(reason.find("PORT"), 4, std::to_string(server->port()));
    }
    std::string asanOptions = EnvironmentValue("ASAN_OPTIONS");
    // A sanitized build stops at startup when another library is loaded ahead of the sanitizer's
    // runtime, which LD_PRELOAD causes; this option turns that check off. Options already set are
    // kept: "detect_leaks=0" becomes "detect_leaks=0:verify_asan_link_order=0".
    asanOptions += asanOptions.empty() ? "verify_asan_link_order=0" : ":verify_asan_link_order=0";
    // The steady clock isn't moved by changes to the system time, so the difference is real
    // elapsed time.
    const auto start = std::chrono::steady_clock::now();
    const PlayersRun run =
        RunPlayers({"--timeout", "1"}, address, {},
                   {std::string("LD_PRELOAD=") + VARKON_STALLED_LOOKUP, "ASAN_OPTIONS=" + asanOptions});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "varkon-players: " + reason + "\n");
    // Not a measurement: the stage waits 8 s or more, so an answer before that is the timeout's.
    EXPECT_LT(took, 7s);
}

// "FirstByte" and "NextByte" expect the same line: the limit applies to each wait for data,
// whether or not some has already come. The host in "NameLookup" ends in .invalid, a domain
// reserved so that it never exists.
INSTANTIATE_TEST_SUITE_P(
    Stages, TimeoutTest,
    ::testing::Values(TimeoutCase{"NameLookup",
                                  {},
                                  "stalled-lookup.invalid:8080",
                                  false,
                                  "no answer to the name lookup of stalled-lookup.invalid in 1 s"},
                      TimeoutCase{"ConnectionAttempt",
                                  {Silent()},
                                  "",
                                  true,
                                  "no answer to the connection attempt to 127.0.0.1 port PORT in 1 s"},
                      TimeoutCase{"FirstByte", {Silent()}, "", false, "no data from 127.0.0.1 port PORT in 1 s"},
                      TimeoutCase{"NextByte",
                                  {ConnectionScript{true, {Piece{"HTTP/1.0 200 OK\r\n"}}, Ending::Hold}},
                                  "",
                                  false,
                                  "no data from 127.0.0.1 port PORT in 1 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// A table whose rows all fail the rules is a server with nobody on it: an empty list and status 0.
TEST(PlayersFetch, TableWithoutValidRowsIsAnEmptyList) {
    const std::string page = ReadFile(Fixture("table_without_players.raw"));
    // An unreadable fixture would send an empty answer, which is the failure "no player table in
    // the answer" and not the case meant here.
    ASSERT_FALSE(page.empty());
    TestServer server({ConnectionScript{true, {Piece{page}}, Ending::Close}});
    const PlayersRun run = RunPlayers({}, server.address());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The heading line is printed even when no player follows.
    EXPECT_EQ(run.out, "name\tkarma\tkills\tfame\tguild\n");
}

// Pieces that come more often than the timeout keep a fetch going far beyond it; with 0 it waits as long as it takes.
TEST(PlayersFetch, SlowButSteadyServerIsNeverCutOff) {
    // Bob has no guild, so his line in the expected output ends with a tab: the empty field keeps
    // its column.
    const std::string page = PageOf({{"Anna", 1, 2, 3, "Knights"}, {"Bob", 4, 5, 6, ""}});
    struct Steady {
        const char* timeout;
        Milliseconds gap;
    };
    // The page goes out in four pieces. Four delays of 600 ms make 2.4 s, well over the limit of 1
    // s, though no single gap reaches it. Four of 1500 ms make 6 s, which stays under the 10 s
    // after which RunPlayers kills the child.
    for (const Steady& steady : {Steady{"1", 600ms}, Steady{"0", 1500ms}}) {
        std::vector<Piece> pieces;
        // Adding 1 to the quarter rounds it up, so the remainder doesn't become a fifth piece: 403
        // bytes are cut into 101, 101, 101 and 100.
        for (std::size_t at = 0; at < page.size(); at += page.size() / 4 + 1)
            pieces.push_back(Piece{page.substr(at, page.size() / 4 + 1), steady.gap});
        TestServer server({ConnectionScript{true, pieces, Ending::Close}});
        const PlayersRun run = RunPlayers({"--timeout", steady.timeout}, server.address());
        EXPECT_EQ(run.status, 0) << "--timeout " << steady.timeout << ": " << run.err;
        EXPECT_EQ(run.out, "name\tkarma\tkills\tfame\tguild\nAnna\t1\t2\t3\tKnights\nBob\t4\t5\t6\t\n")
            << "--timeout " << steady.timeout;
    }
}

// A series of fetches and the events they must produce. The --count given to the child is the
// number of scripts, so each script answers one fetch.
struct WatchCase {
    const char* name;
    std::vector<std::string> options;             // besides --watch 1 --count <fetches>
    std::vector<ConnectionScript> fetches;        // what the server does on each fetch
    // A fetch that prints nothing, because it failed or found no change, has an empty list here.
    std::vector<std::vector<std::string>> events; // per fetch, every output line without its time
    int failures;                                 // fetches that fail, each with one line on standard error
    const char* failure = nullptr;                // why they fail; none: "no data" after --timeout 1
};

void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

class WatchTest : public ::testing::TestWithParam<WatchCase> {};

// Splits one watch output line into its time and the rest, for TSV and JSON lines alike.
std::pair<std::string, std::string> TimeAndRest(const std::string& line) {
    const std::string jsonStart = "{\"time\": \"";
    if (line.starts_with(jsonStart)) {
        const std::size_t end = line.find("\", ", jsonStart.size());
        if (end == std::string::npos) return {"", line};
        // Drops the time from the object and closes the gap: {"time": "T", "event": "left"} gives
        // T and {"event": "left"}. The 3 skips the quote, comma and space that were searched for.
        return {line.substr(jsonStart.size(), end - jsonStart.size()), "{" + line.substr(end + 3)};
    }
    const std::size_t tab = line.find('\t');
    // A line without a time comes back with an empty one, which UtcSeconds turns into -1, so the
    // range check in the test reports the line.
    if (tab == std::string::npos) return {"", line};
    return {line.substr(0, tab), line.substr(tab + 1)};
}

TEST_P(WatchTest, PrintsWhoCameAndWhoLeft) {
    const WatchCase& c = GetParam();
    TestServer server(c.fetches);
    // The limit of 1 s makes a fetch from a Silent server fail quickly; without it the run could
    // outlast the 10 s allowed.
    std::vector<std::string> args = {"--watch", "1", "--count", std::to_string(c.fetches.size()), "--timeout", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const long long before = Now();
    const PlayersRun run = RunPlayers(args, server.address());
    const long long after = Now();
    // Failed fetches don't change the exit status of a watch: it is 0 in the cases with failures
    // too.
    EXPECT_EQ(run.status, 0) << run.err;
    // Failed fetches count as well, since the servers in these cases read the request before they
    // fall silent or send a page without a table.
    EXPECT_EQ(server.requests().size(), c.fetches.size());

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.out.substr(start, end - start));
    // After the loop, start is just past the last newline. It equals the size only when nothing
    // follows that newline.
    EXPECT_EQ(start, run.out.size()) << "the output ends with a whole line";
    const bool json = std::find(c.options.begin(), c.options.end(), "json") != c.options.end();
    // TSV output begins with one heading line for the whole watch, which is removed so that just
    // events remain; JSON output has none.
    if (!json) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "time\tevent\tname\tkarma\tkills\tfame\tguild");
        lines.erase(lines.begin());
    }
    // Lines of one fetch share its start time; fetches start a second apart, so each has its own.
    std::vector<std::vector<std::string>> groups;
    std::string lastTime;
    for (const std::string& line : lines) {
        const auto [time, rest] = TimeAndRest(line);
        const long long seconds = UtcSeconds(time);
        EXPECT_GE(seconds, before) << line;
        EXPECT_LE(seconds, after) << line;
        // The test for an empty list comes first because lastTime starts out empty: a first line
        // without a time would otherwise match it, and back() would be called on an empty vector.
        if (groups.empty() || time != lastTime) groups.emplace_back();
        groups.back().push_back(rest);
        lastTime = time;
    }
    std::vector<std::vector<std::string>> expected;
    // Fetches without events leave no lines and so no group in the output. They are left out here
    // as well, and the remaining groups are compared in order.
    for (const auto& group : c.events) {
        if (!group.empty()) expected.push_back(group);
    }
    EXPECT_EQ(groups, expected);

    std::vector<std::string> errors;
    start = 0;
    for (std::size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1)
        errors.push_back(run.err.substr(start, end - start));
    EXPECT_EQ(errors.size(), std::size_t(c.failures)) << run.err;
    // Failure lines have the form "varkon-players: 2001-02-03T04:05:06Z: reason", so the leading
    // ": " belongs to the end that is compared.
    const std::string reason = c.failure ? std::string(": ") + c.failure
                                         : ": no data from 127.0.0.1 port " + std::to_string(server.port()) + " in 1 s";
    for (const std::string& error : errors) {
        // This stops the test on a mismatch, because the substr below needs the prefix: its 16
        // characters are skipped to reach the 20 of the time, and substr throws on a line shorter
        // than 16.
        ASSERT_TRUE(error.starts_with("varkon-players: ")) << error;
        EXPECT_TRUE(error.ends_with(reason)) << error;
        const long long seconds = UtcSeconds(error.substr(16, 20));
        EXPECT_GE(seconds, before) << error;
        EXPECT_LE(seconds, after) << error;
    }
}

const PageRow kAnna{"Anna", 1, 2, 3, "Knights"};
// The negative karma and the missing guild are there to show that both get through the page and
// the output unharmed.
const PageRow kBob{"Bob", -4, 5, 6, ""};
const PageRow kCarl{"Carl", 7, 0, 9, "Guards"};
const PageRow kHedgehog{"\xA8\xE6\xE8\xEA", 2, 2, 2, "\xC2\xEE\xEB\xEA\xE8"}; // Ёжик of the guild Волки
// The same player as the output must show him: the page holds Windows-1251 bytes, the output is
// UTF-8.
const std::string kHedgehogFields =
    "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\t2\t2\t2\t\xD0\x92\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB8";

// Each fetch is compared with the last one that succeeded. After {Anna, Bob}, a failure and {Bob,
// Carl}, only Anna's leaving and Carl's joining are reported. Departures come before arrivals.
// Changed numbers are no event but are remembered: in "SameNameCountsOnceWithTheFirstRow" Anna
// leaves with the 5s of the second fetch, while "anna" is another player. The filter there is
// upper-case ЁЖ and still finds Ёжик. Sorting by karma puts the highest first, separately for
// departures and arrivals.
INSTANTIATE_TEST_SUITE_P(
    Watches, WatchTest,
    ::testing::Values(
        WatchCase{"OnlineThenJoinedAndLeft",
                  {},
                  {Serving({kAnna, kBob}), Serving({kAnna, kCarl, kHedgehog}), Serving({kCarl, kHedgehog})},
                  {{"online\tAnna\t1\t2\t3\tKnights", "online\tBob\t-4\t5\t6\t"},
                   {"left\tBob\t-4\t5\t6\t", "joined\tCarl\t7\t0\t9\tGuards", "joined\t" + kHedgehogFields},
                   {"left\tAnna\t1\t2\t3\tKnights"}},
                  0},
        WatchCase{"UnchangedFetchSaysNothing",
                  {},
                  {Serving({kAnna}), Serving({kAnna}), Serving({kAnna, kBob})},
                  {{"online\tAnna\t1\t2\t3\tKnights"}, {}, {"joined\tBob\t-4\t5\t6\t"}},
                  0},
        WatchCase{"FailedFetchInBetween",
                  {},
                  {Serving({kAnna, kBob}), Silent(), Serving({kBob, kCarl})},
                  {{"online\tAnna\t1\t2\t3\tKnights", "online\tBob\t-4\t5\t6\t"},
                   {},
                   {"left\tAnna\t1\t2\t3\tKnights", "joined\tCarl\t7\t0\t9\tGuards"}},
                  1},
        WatchCase{"AnswerWithoutTableInBetween",
                  {},
                  {Serving({kAnna, kBob}), ConnectionScript{true, {Piece{"HTTP/1.0 200 OK\r\n\r\n"}}, Ending::Close},
                   ConnectionScript{true, {Piece{"HTTP/1.0 200 OK\r\n\r\n<p>Restarting</p>\r\n"}}, Ending::Close},
                   Serving({kAnna, kBob})},
                  {{"online\tAnna\t1\t2\t3\tKnights", "online\tBob\t-4\t5\t6\t"}, {}, {}, {}},
                  2,
                  "no player table in the answer"},
        WatchCase{
            "EmptyTableIsNobodyOnline",
            {},
            {Serving({kAnna}), Serving({}), Serving({kAnna})},
            {{"online\tAnna\t1\t2\t3\tKnights"}, {"left\tAnna\t1\t2\t3\tKnights"}, {"joined\tAnna\t1\t2\t3\tKnights"}},
            0},
        WatchCase{"FirstFetchFails",
                  {},
                  {Silent(), Serving({kAnna}), Serving({kBob})},
                  {{}, {"online\tAnna\t1\t2\t3\tKnights"}, {"left\tAnna\t1\t2\t3\tKnights", "joined\tBob\t-4\t5\t6\t"}},
                  1},
        WatchCase{"SameNameCountsOnceWithTheFirstRow",
                  {},
                  {Serving({{"Anna", 1, 1, 1, "A"}, {"Anna", 2, 2, 2, "B"}, {"anna", 3, 3, 3, "C"}}),
                   Serving({{"Anna", 5, 5, 5, "E"}, {"anna", 3, 3, 3, "C"}, {"Anna", 1, 1, 1, "A"}}),
                   Serving({{"anna", 3, 3, 3, "C"}})},
                  {{"online\tAnna\t1\t1\t1\tA", "online\tanna\t3\t3\t3\tC"}, {}, {"left\tAnna\t5\t5\t5\tE"}},
                  0},
        WatchCase{"FilterNarrowsTheWatchedNames",
                  {"--filter", "\xD0\x81\xD0\x96"},
                  {Serving({kAnna, kHedgehog}), Serving({kBob}), Serving({kHedgehog, kCarl})},
                  {{"online\t" + kHedgehogFields}, {"left\t" + kHedgehogFields}, {"joined\t" + kHedgehogFields}},
                  0},
        WatchCase{"SortOrdersEachKindOfEvent",
                  {"--sort", "karma"},
                  {Serving({kBob, kAnna}), Serving({kCarl, kHedgehog})},
                  {{"online\tAnna\t1\t2\t3\tKnights", "online\tBob\t-4\t5\t6\t"},
                   {"left\tAnna\t1\t2\t3\tKnights", "left\tBob\t-4\t5\t6\t", "joined\tCarl\t7\t0\t9\tGuards",
                    "joined\t" + kHedgehogFields}},
                  0},
        WatchCase{"JsonObjectPerLine",
                  {"--format", "json"},
                  {Serving({kAnna}), Serving({kBob})},
                  {{"{\"event\": \"online\", \"name\": \"Anna\", \"karma\": 1, \"kills\": 2, \"fame\": 3, "
                    "\"guild\": \"Knights\"}"},
                   {"{\"event\": \"left\", \"name\": \"Anna\", \"karma\": 1, \"kills\": 2, \"fame\": 3, "
                    "\"guild\": \"Knights\"}",
                    "{\"event\": \"joined\", \"name\": \"Bob\", \"karma\": -4, \"kills\": 5, \"fame\": 6, "
                    "\"guild\": \"\"}"}},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGINT and SIGTERM end a watch without --count with status 0, after whole lines only; the first
// fetch's events are on standard output while the watch still runs, so output is flushed per fetch.
TEST(PlayersWatch, StopSignalEndsCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // The second script is for a fetch that may begin before the signal arrives. Each signal
        // gets its own server and child.
        TestServer server({Serving({kAnna, kBob}), Serving({kAnna})});
        const PlayersChild child = StartPlayers({"--watch", "1"}, server.address());
        // Has to stop the test: kill with a pid of 0 or below signals a whole group of processes,
        // the test runner possibly among them.
        ASSERT_GT(child.pid, 0);
        // Bob is the last row of the first page, so once his line is in the file the first fetch
        // has been written completely.
        const std::string firstFetch = "online\tBob\t-4\t5\t6\t\n";
        // If the line doesn't come within 5 s the loop ends, the signal is sent all the same, and
        // the check for firstFetch below reports what was missing.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (ReadFile(child.outPath).find(firstFetch) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ::kill(child.pid, signal);
        // A child that ignores the signal is killed after 5 s, so the test can't hang on it.
        const PlayersRun run = FinishPlayers(child, 5s);
        EXPECT_EQ(run.status, 0) << "signal " << signal << ": " << run.err;
        EXPECT_EQ(run.err, "") << "signal " << signal;
        EXPECT_NE(run.out.find(firstFetch), std::string::npos) << "signal " << signal << ": " << run.out;
        EXPECT_TRUE(run.out.ends_with("\n")) << "signal " << signal;
    }
}

} // namespace
