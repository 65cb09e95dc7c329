// SPDX-License-Identifier: MIT
// Page processing and list rules on generated pages, with the ratios that matter printed
// after the figures: processing against a bare "<tr " scan of the same bytes, growth from
// 1 MB to 8 MB, sorting by name against sorting by karma, and varkon-players on a page of a
// million players with each --sort against the same run without one.
#include "core/list/list_rules.h"
#include "core/platform/platform.h"
#include "core/players/page_parser.h"
#include "page_generator.h"

#include <benchmark/benchmark.h>

#if defined(VARKON_PLAYERS_PROGRAM)
#include "child_process.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#endif

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct PageSize {
    const char* label;
    std::size_t players; // chosen so that the page is about label big
};

constexpr std::array<PageSize, 3> kPageSizes = {{{"1MB", 8'900}, {"8MB", 71'500}, {"64MB", 571'500}}};
constexpr std::size_t kListPlayers = 100'000;
constexpr std::array<const char*, 5> kColumnNames = {"name", "karma", "kills", "fame", "guild"};

const std::string& Page(std::size_t players) {
    static std::map<std::size_t, std::string> pages;
    auto found = pages.find(players);
    if (found == pages.end()) found = pages.emplace(players, varkon::tools::GenerateStatusPage(players)).first;
    return found->second;
}

const varkon::players::PlayerTable& ListStats() {
    static const varkon::players::PlayerTable stats = varkon::players::ParsePage(Page(kListPlayers));
    return stats;
}

std::size_t CountRowMarks(std::string_view page) {
    std::size_t count = 0;
    for (std::size_t pos = page.find("<tr "); pos != std::string_view::npos; pos = page.find("<tr ", pos + 1)) ++count;
    return count;
}

void FindRowMarks(benchmark::State& state, std::size_t players) {
    const std::string_view page = Page(players);
    for (auto _ : state) benchmark::DoNotOptimize(CountRowMarks(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void ParsePage(benchmark::State& state, std::size_t players) {
    const std::string_view page = Page(players);
    std::size_t rows = 0;
    // As the window and the watch do: each table is written into the large blocks an earlier one gave back, the
    // first of every run as well as the others.
    static varkon::players::TableBlockCache blocks;
    for (auto _ : state) {
        auto stats = std::make_unique<varkon::players::PlayerTable>(varkon::players::ParsePage(page, &blocks));
        rows = stats->size();
        benchmark::DoNotOptimize(rows);
        // Only the call is timed; freeing the previous table is the caller's business.
        state.PauseTiming();
        stats.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["players"] = static_cast<double>(rows);
    state.counters["MB"] = static_cast<double>(page.size()) / (1 << 20);
}

void FilterRows(benchmark::State& state, std::string filter) {
    const varkon::players::PlayerTable& stats = ListStats();
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = varkon::list::MatchFilter(stats, varkon::list::FilterOfUtf8(filter)).rows.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

// The worst case of a naive substring search: a 10 MB name of one letter and a filter of 100 000 of the same
// letter and one other.
void LongFilter(benchmark::State& state) {
    varkon::players::PlayerTable stats;
    varkon::players::AddPlayer(stats, std::string(10'000'000, 'a'), 0, 0, 0, "");
    const varkon::list::NameFilter filter = varkon::list::FilterOfUtf8(std::string(100'000, 'a') + "b");
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = varkon::list::MatchFilter(stats, filter).rows.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

void SortColumn(benchmark::State& state, int column) {
    const varkon::players::PlayerTable& stats = ListStats();
    std::vector<std::uint32_t> rows(stats.size());
    std::iota(rows.begin(), rows.end(), 0u);
    for (auto _ : state) benchmark::DoNotOptimize(varkon::list::SortedOrder(stats, rows, column));
    state.counters["rows"] = static_cast<double>(stats.size());
}

#if defined(VARKON_PLAYERS_PROGRAM)
constexpr std::size_t kCommandPlayers = 1'000'000;
constexpr int kCommandRounds = 15;
const std::array<const char*, 6> kCommandRuns = {"", "name", "karma", "kills", "fame", "guild"};
// Every run's wall time in seconds, by its --sort ("" for none).
std::map<std::string, std::vector<double>> g_commandSeconds;

// The command as a user runs it, on a saved page of kCommandPlayers players with its output thrown away: every
// iteration runs it without --sort and with each column one after another, each iteration starting one further
// along, so that a slow moment of the shared machine falls on all of them alike.
void PlayersCommand(benchmark::State& state) {
    const std::filesystem::path pagePath =
        std::filesystem::temp_directory_path() / ("varkon-bench-page-" + std::to_string(::getpid()) + ".txt");
    {
        const std::string& page = Page(kCommandPlayers);
        std::ofstream(pagePath, std::ios::binary).write(page.data(), static_cast<std::streamsize>(page.size()));
    }
    varkon::testsupport::ChildOptions options;
    options.outPath = "/dev/null";
    options.timeout = std::chrono::seconds(120);
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < kCommandRuns.size(); ++k) {
            const std::string sort = kCommandRuns[(first + k) % kCommandRuns.size()];
            std::vector<std::string> args = {"--page", pagePath.string()};
            if (!sort.empty()) args.insert(args.end(), {"--sort", sort});
            const auto start = std::chrono::steady_clock::now();
            const varkon::testsupport::ChildRun run =
                varkon::testsupport::RunChild(VARKON_PLAYERS_PROGRAM, args, options);
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            if (run.status != 0) state.SkipWithError(("varkon-players failed: " + run.err).c_str());
            g_commandSeconds[sort].push_back(seconds.count());
        }
        ++first;
    }
    std::filesystem::remove(pagePath);
}

// The speed of a shared virtual machine moves widely from run to run, sorted or not, so the ratios are of the
// medians; the fastest runs are printed beside them.
void PrintCommandSummary() {
    const auto none = g_commandSeconds.find("");
    if (none == g_commandSeconds.end() || none->second.empty()) return;
    const auto median = [](std::vector<double> seconds) {
        std::sort(seconds.begin(), seconds.end());
        return seconds[seconds.size() / 2];
    };
    const auto fastest = [](const std::vector<double>& seconds) {
        return *std::min_element(seconds.begin(), seconds.end());
    };
    std::printf(
        "\nvarkon-players on %zu players, %zu runs each: median, fastest (target: median with --sort N <= 1.15x "
        "median without)\n",
        kCommandPlayers, none->second.size());
    std::printf("  %-14s %9.3f s %9.3f s\n", "no --sort", median(none->second), fastest(none->second));
    for (const char* sort : kCommandRuns) {
        const auto found = g_commandSeconds.find(sort);
        if (*sort == '\0' || found == g_commandSeconds.end() || found->second.empty()) continue;
        std::printf("  --sort %-7s %9.3f s %9.3f s %7.2fx\n", sort, median(found->second), fastest(found->second),
                    median(found->second) / median(none->second));
    }
}
#endif

// Keeps the lowest CPU time of every benchmark (in seconds) for the summary; CPU time rather than
// wall time, so that other work on a shared machine does not skew the ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(varkon::platform::IsTerminal(stdout) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto [it, inserted] = m_seconds.emplace(run.run_name.function_name, seconds);
            if (!inserted && seconds < it->second) it->second = seconds;
        }
    }

    const double* Seconds(const std::string& name) const {
        const auto found = m_seconds.find(name);
        return found == m_seconds.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

void PrintSummary(const SummaryReporter& report) {
    std::printf("\nPage processing against a \"<tr \" counting pass over the same page (target <= 3x)\n");
    std::printf("  %-6s %9s %9s %13s %13s %8s\n", "page", "MB", "players", "find CPU ms", "parse CPU ms", "ratio");
    for (const PageSize& size : kPageSizes) {
        const double* find = report.Seconds(std::string("FindRowMarks/") + size.label);
        const double* parse = report.Seconds(std::string("ParsePage/") + size.label);
        if (find == nullptr || parse == nullptr) continue;
        std::printf("  %-6s %9.1f %9zu %13.3f %13.3f %7.2fx\n", size.label,
                    static_cast<double>(Page(size.players).size()) / (1 << 20), size.players, *find * 1e3, *parse * 1e3,
                    *parse / *find);
    }
    const double* small = report.Seconds("ParsePage/1MB");
    const double* large = report.Seconds("ParsePage/8MB");
    if (small != nullptr && large != nullptr)
        std::printf("Page processing time 8 MB / 1 MB: %.2f (target <= 12)\n", *large / *small);

    std::printf("\nList rules on %zu players (CPU time)\n", ListStats().size());
    if (const double* filter = report.Seconds("FilterRows/a"))
        std::printf("  filter 'a'          %10.3f ms\n", *filter * 1e3);
    if (const double* filter = report.Seconds("FilterRows/long"))
        std::printf("A 100 001-byte filter against one 10 MB name: %.3f ms\n", *filter * 1e3);
    for (const char* column : kColumnNames)
        if (const double* sort = report.Seconds(std::string("SortedOrder/") + column))
            std::printf("  sort by %-11s %10.3f ms\n", column, *sort * 1e3);
    const double* byName = report.Seconds("SortedOrder/name");
    const double* byKarma = report.Seconds("SortedOrder/karma");
    if (byName != nullptr && byKarma != nullptr)
        std::printf("Sort by name / sort by karma: %.2f (target <= 4)\n", *byName / *byKarma);
}

} // namespace

int main(int argc, char** argv) {
    // Each page benchmark runs five times and the summary keeps the fastest: other virtual machines on the same
    // host slow a run down by up to a half for seconds at a time, the counting pass and the processing alike.
    constexpr int kRepetitions = 5;
    for (const PageSize& size : kPageSizes) {
        benchmark::RegisterBenchmark((std::string("FindRowMarks/") + size.label).c_str(), FindRowMarks, size.players)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark((std::string("ParsePage/") + size.label).c_str(), ParsePage, size.players)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("FilterRows/a", FilterRows, std::string("a"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FilterRows/long", LongFilter)->Unit(benchmark::kMillisecond);
    for (int column = 0; column < static_cast<int>(kColumnNames.size()); ++column)
        benchmark::RegisterBenchmark((std::string("SortedOrder/") + kColumnNames[column]).c_str(), SortColumn, column)
            ->Unit(benchmark::kMillisecond);

#if defined(VARKON_PLAYERS_PROGRAM)
    // Nine rounds, so that a slow moment of the machine must fall on five runs of one kind to move its median.
    benchmark::RegisterBenchmark("PlayersCommand", PlayersCommand)
        ->Iterations(kCommandRounds)
        ->Unit(benchmark::kMillisecond);
#endif

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter);
#if defined(VARKON_PLAYERS_PROGRAM)
    PrintCommandSummary();
#endif
    return 0;
}
