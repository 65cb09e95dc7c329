// Runs the built varkon-players without --page against the local test server.
#include "child_process.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using varkon::testsupport::ConnectionScript;
using varkon::testsupport::Ending;
using varkon::testsupport::Piece;
using varkon::testsupport::TestServer;

const std::string kRequest = "GET /status/ HTTP/1.0\r\n"
                             "Host: 127.0.0.1\r\n"
                             "Accept: text/html, */*\r\n"
                             "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
                             "\r\n";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Fixture(const char* name)
{
    return std::string(VARKON_TEST_DATA_DIR) + "/" + name;
}

using PlayersRun = varkon::testsupport::ChildRun;

// Runs varkon-players with args and VARKON_STATUS_SERVER=server (unset when empty); stderr goes to
// the file errPath (a terminal when it is a pty's name); with a language, LANG is set to it and
// every other locale setting is removed. Killed after 10 s.
PlayersRun RunPlayers(const std::vector<std::string>& args, const std::string& server, const std::string& errPath = {},
                      const std::string& language = {})
{
    varkon::testsupport::ChildOptions options;
    options.errPath = errPath;
    options.unsetNames = {"VARKON_STATUS_SERVER"};
    if (!server.empty())
        options.setEntries = {"VARKON_STATUS_SERVER=" + server};
    if (!language.empty()) {
        options.unsetNames.insert(options.unsetNames.end(),
                                  {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC",
                                   "LC_TIME", "LC_MONETARY", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                                   "LC_MEASUREMENT", "LC_IDENTIFICATION"});
        options.setEntries.push_back("LANG=" + language);
    }
    options.timeout = std::chrono::seconds(10);
    return varkon::testsupport::RunChild(VARKON_PLAYERS_BINARY, args, options);
}

struct OptionsCase {
    const char* name;
    std::vector<std::string> options;
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

class FetchedTableTest : public ::testing::TestWithParam<OptionsCase> {};

// The fetched page prints exactly as the same page read with --page does.
TEST_P(FetchedTableTest, PrintsTheTableOfTheFetchedPage)
{
    const std::string page = ReadFile(Fixture("fetch_page.raw"));
    ASSERT_FALSE(page.empty());
    TestServer server({ConnectionScript{true, {Piece{page.substr(0, 100)}, Piece{page.substr(100), 30ms}}}});
    const PlayersRun fetched = RunPlayers(GetParam().options, server.address());
    std::vector<std::string> withPage = GetParam().options;
    withPage.insert(withPage.begin(), {"--page", Fixture("fetch_page.raw")});
    const PlayersRun saved = RunPlayers(withPage, "");
    EXPECT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(fetched.err, "");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("Anna"), std::string::npos);
    EXPECT_EQ(fetched.out, saved.out);
    EXPECT_EQ(server.requests(), std::vector<std::string>{kRequest});
}

INSTANTIATE_TEST_SUITE_P(Options, FetchedTableTest,
                         ::testing::Values(OptionsCase{"Plain", {}},
                                           OptionsCase{"SortedJson", {"--sort", "name", "--format", "json"}},
                                           OptionsCase{"Filtered", {"--filter", "ann"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::vector<ConnectionScript> scripts; // none: a refusing port
    std::string server;                    // used when set, instead of the test server
    int status;
    std::string err;                       // the whole of standard error; "*" ends a prefix
};

// The case's name, so that test names stay readable and the same from build to build.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FetchFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FetchFailureTest, SaysWhyAndExitsNonZero)
{
    const FailureCase& c = GetParam();
    std::unique_ptr<TestServer> server;
    std::string address = c.server;
    if (address.empty() && !c.scripts.empty()) {
        server = std::make_unique<TestServer>(c.scripts);
        address = server->address();
    } else if (address.empty()) {
        address = "127.0.0.1:" + std::to_string(varkon::testsupport::RefusingPort());
    }
    const PlayersRun run = RunPlayers({}, address);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (!c.err.empty() && c.err.back() == '*')
        EXPECT_EQ(run.err.substr(0, c.err.size() - 1), c.err.substr(0, c.err.size() - 1)) << run.err;
    else
        EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FetchFailureTest,
    ::testing::Values(
        FailureCase{"Refused", {}, "", 1, "varkon-players: Asynchronous socket error 10061\n"},
        FailureCase{"NothingSent", {ConnectionScript{true, {}, Ending::Close}}, "", 1,
                    "varkon-players: the status server 127.0.0.1 port *"},
        FailureCase{"ResetWhileReading",
                    {ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}}, "", 1,
                    "varkon-players: Windows socket error: *"},
        FailureCase{"InvalidServerSetting", {}, "127.0.0.1:http", 2,
                    "VARKON_STATUS_SERVER=\"127.0.0.1:http\" is not a valid server*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayersFetch, ResetNamesTheReceiveOperation)
{
    TestServer server({ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    const PlayersRun run = RunPlayers({}, server.address());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("(10054), on API 'recv'\n"), std::string::npos) << run.err;
}

struct LanguageCase {
    const char* name;
    std::string language;
    std::string resetError;   // standard error after a reset while reading, UTF-8
    friend void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }
};

class FetchErrorLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The system's part of an error reads in the user's language, in the terminal's UTF-8.
TEST_P(FetchErrorLanguageTest, ResetReadsInTheUsersLanguage)
{
    TestServer server({ConnectionScript{true, {Piece{"<html>"}, Piece{"", 100ms}}, Ending::Reset}});
    const PlayersRun run = RunPlayers({}, server.address(), {}, GetParam().language);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().resetError);
}

TEST_P(FetchErrorLanguageTest, RefusedIsTheCodeInEveryLanguage)
{
    const std::string address = "127.0.0.1:" + std::to_string(varkon::testsupport::RefusingPort());
    const PlayersRun run = RunPlayers({}, address, {}, GetParam().language);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "varkon-players: Asynchronous socket error 10061\n");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FetchErrorLanguageTest,
    ::testing::Values(
        LanguageCase{"RussianUtf8", "ru_RU.UTF-8",
                     "varkon-players: Windows socket error: Соединение разорвано другой стороной (10054), on API "
                     "'recv'\n"},
        LanguageCase{"C", "C", "varkon-players: Windows socket error: Connection reset by peer (10054), on API 'recv'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard error that is a terminal gets every status text, in UTF-8, one per line.
TEST(PlayersFetch, StatusTextsGoToATerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    TestServer server({ConnectionScript{true, {Piece{"abc"}}, Ending::Close}});
    const PlayersRun run = RunPlayers({}, server.address(), terminal);
    EXPECT_EQ(run.status, 0);
    std::string shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t count; (count = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, std::size_t(count));
    ::close(master);
    std::string expected = "Соединение в 127.0.0.1 ...\n"
                           "Соединение с 127.0.0.1 (127.0.0.1) установлено\n"
                           "Прием данных с 127.0.0.1 (127.0.0.1) -> 3 байт\n"
                           "Все\n";
    std::string onTerminal;
    for (char c : shown) {
        if (c != '\r')
            onTerminal += c;
    }
    EXPECT_EQ(onTerminal, expected);
}

} // namespace
