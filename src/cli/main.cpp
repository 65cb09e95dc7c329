// varkon-players: the player table of a saved status page, or of the page fetched once
// from the status server, filtered and sorted by the list's rules, as TSV or JSON on
// standard output.
#include "cli/cli_options.h"
#include "cli/page_file.h"
#include "cli/table_output.h"
#include "list/list_rules.h"
#include "players/page_parser.h"
#ifdef VARKON_PLAYERS_FETCH
#include "cli/server_page.h"
#endif

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kProgram = "varkon-players";

int UsageError(const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    const std::string_view usage = varkon::cli::UsageText();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace varkon::cli;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(args);
    if (line.action == CommandLine::Action::Help) {
        const std::string_view usage = UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Version) {
        std::printf("%s %s\n", kProgram, VARKON_VERSION);
        return 0;
    }
    if (line.action == CommandLine::Action::UsageError) return UsageError(line.error);
    const Options& options = line.options;
    std::string response;
    if (options.pagePath) {
        PageFile page = ReadPageFile(*options.pagePath);
        if (!page.ok) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgram, PageFileName(*options.pagePath).c_str(),
                         page.error.c_str());
            return 1;
        }
        response = std::move(page.bytes);
    } else {
#ifdef VARKON_PLAYERS_FETCH
        std::optional<std::string> fetched = FetchServerPage(argc, argv, kProgram);
        if (!fetched) return 1;
        response = std::move(*fetched);
#else
        return UsageError("option '--page FILE' is required (this build cannot fetch)");
#endif
    }

    const varkon::players::Stats stats = varkon::players::ParsePage(response);
    const std::vector<std::uint32_t> rows = options.filter
        ? varkon::list::ShownRows(stats, *options.filter, options.sortColumn)
        : std::vector<std::uint32_t>{};
    const std::string output =
        options.format == OutputFormat::Json ? JsonTable(stats, rows) : TsvTable(stats, rows);
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: standard output: write failed\n", kProgram);
        return 1;
    }
    return 0;
}
