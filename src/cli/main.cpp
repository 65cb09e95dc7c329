// SPDX-License-Identifier: MIT
// varkon-players: the player table of a saved status page, or of the page fetched once
// from the status server, filtered and sorted by the list's rules, as TSV or JSON on
// standard output; or a watch that fetches again and again and prints who came and who left.
#include "cli/cli_options.h"
#include "cli/friends_file.h"
#include "cli/page_file.h"
#include "cli/player_watch.h"
#include "cli/table_output.h"
#include "core/list/list_rules.h"
#include "core/platform/platform.h"
#include "core/players/page_parser.h"
#ifdef VARKON_PLAYERS_FETCH
#include "cli/server_page.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kProgram = "varkon-players";

// Writes one line of the program's own on standard error: "varkon-players: " and the text.
void Complain(const std::string& text) {
    varkon::platform::WriteText(stderr, std::string(kProgram) + ": " + text + "\n");
}

int UsageError(const std::string& error) {
    Complain(error);
    varkon::platform::WriteText(stderr, varkon::cli::UsageText());
    return 2;
}

// Writes text to standard output and flushes it; false after saying on standard error that it failed.
bool WriteOut(std::string_view text) {
    if (!varkon::platform::WriteText(stdout, text) || std::fflush(stdout) != 0) {
        Complain("standard output: write failed");
        return false;
    }
    return true;
}

// What an answer without a player table, fetched or saved, is told as: a failure, not a server with nobody on it.
constexpr const char* kNoTable = "no player table in the answer";

// The friends of --friends, when it is given; read once before anything is fetched.
const varkon::friends::FriendList* g_friends = nullptr;

// Prints the rows of stats that options ask for, in the format they ask for.
int PrintTable(const varkon::players::PlayerTable& stats, const varkon::cli::Options& options) {
    using namespace varkon::cli;
    varkon::list::FilterMatch match = varkon::list::MatchFilter(stats, options.filter);
    if (g_friends != nullptr)
        std::erase_if(match.rows, [&stats](std::uint32_t row) { return !g_friends->contains(stats[row].name); });
    const auto write = [](std::string_view piece) { return varkon::platform::WriteText(stdout, piece); };
    const bool written = varkon::list::IsSortColumn(options.sortColumn)
                             ? WriteSortedTable(stats, match.rows, options.sortColumn, options.format, write)
                             : WriteTable(stats, match.rows, options.format, write);
    if (!written || std::fflush(stdout) != 0) {
        Complain("standard output: write failed");
        return 1;
    }
    return 0;
}

#ifdef VARKON_PLAYERS_FETCH
// Fetches every watchSeconds, start to start, and prints the events of every successful fetch;
// a failed fetch, or an answer with no player table, is one line on standard error and the watch goes on.
int Watch(varkon::cli::ServerPage& server, const varkon::cli::Options& options) {
    using namespace varkon::cli;
    server.catchStopSignals();
    if (options.format == OutputFormat::Tsv && !WriteOut(WatchTsvHeader())) return 1;
    PlayerWatch watch(options.filter, options.sortColumn, g_friends);
    const auto interval = std::chrono::seconds(options.watchSeconds);
    for (long long fetches = 0; options.count == 0 || fetches < options.count; ++fetches) {
        const auto start = std::chrono::steady_clock::now();
        const std::string time = UtcTimeText(std::time(nullptr));
        varkon::fetch::FetchResult page = server.fetch(false);
        if (server.stopped()) break;
        const bool holdsTable = page.table && page.holdsTable;
        if (page.table && !holdsTable) page.error = kNoTable;
        if (holdsTable) {
            std::string out;
            for (const WatchLine& line : watch.update(*page.table))
                out += options.format == OutputFormat::Json ? WatchJsonLine(time, line) : WatchTsvLine(time, line);
            if (!WriteOut(out)) return 1;
        } else {
            Complain(time + ": " + page.error);
            std::fflush(stderr);
        }
        if (options.count > 0 && fetches + 1 == options.count) break;
        if (!server.waitUntil(start + interval)) break;
    }
    return 0;
}

int RunWithServer(int& argc, char** argv, const varkon::cli::Options& options) {
    using namespace varkon::cli;
    const varkon::fetch::ServerSetting setting = varkon::fetch::StatusServerFromEnvironment();
    if (!setting.server) {
        varkon::platform::WriteText(stderr, setting.complaint + "\n");
        return 2;
    }
    int status = 0;
    ServerPage server(*setting.server, argc, argv, std::chrono::seconds(options.timeoutSeconds));
    if (options.watchSeconds > 0) {
        status = Watch(server, options);
    } else {
        varkon::fetch::FetchResult page = server.fetch(varkon::platform::IsTerminal(stderr));
        if (page.table) {
            if (page.holdsTable) {
                status = PrintTable(*page.table, options);
            } else {
                Complain(kNoTable);
                status = 1;
            }
        } else {
            Complain(page.error);
            status = 1;
        }
    }
    return status;
}
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace varkon::cli;
    // The tables are bytes, written the same on every system.
    varkon::platform::SetBinaryMode(stdout);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(args);
    if (line.action == CommandLine::Action::Help) {
        varkon::platform::WriteText(stdout, UsageText());
        return 0;
    }
    if (line.action == CommandLine::Action::Version) {
        varkon::platform::WriteText(stdout, std::string(kProgram) + " " + VARKON_VERSION + "\n");
        return 0;
    }
    if (line.action == CommandLine::Action::UsageError) return UsageError(line.error);
    const Options& options = line.options;
    FriendsFile friendsFile;
    if (options.friendsPath) {
        friendsFile = ReadFriendsFile(*options.friendsPath);
        if (!friendsFile.list) {
            Complain(friendsFile.error);
            return 2;
        }
        g_friends = &*friendsFile.list;
    }
    if (options.pagePath) {
        PageFile page = ReadPageFile(*options.pagePath);
        if (!page.ok) {
            Complain(PageFileName(*options.pagePath) + ": " + page.error);
            return 1;
        }
        bool holdsTable = false;
        const varkon::players::PlayerTable stats =
            varkon::players::ParsePage(std::string_view(page.bytes.data(), page.bytes.size()), nullptr, &holdsTable);
        // The table holds all it needs from the page, which goes before the output is made.
        page = PageFile();
        if (!holdsTable) {
            Complain(PageFileName(*options.pagePath) + ": " + kNoTable);
            return 1;
        }
        return PrintTable(stats, options);
    }
#ifdef VARKON_PLAYERS_FETCH
    return RunWithServer(argc, argv, options);
#else
    return UsageError("option '--page FILE' is required (this build cannot fetch)");
#endif
}
