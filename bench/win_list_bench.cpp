// SPDX-License-Identifier: MIT
// The Windows player list under typing, clearing and sorting, measured as the user feels it:
// each step is the filter box's change (or the header click's sort), the list's refill in
// owner-data mode, and a synchronous repaint of the list, with the messages they posted.
// Prints the median of each step at 100 000 and 1 000 000 players, each size first with no friend and then
// with friends marked (the first 20 rows, on the screen, and every 5 000th), and the ratios of the two.
//   win_list_bench [ROUNDS]

#include "core/players/page_parser.h"
#include "page_generator.h"
#include "win32/main_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const wchar_t* const kTyping[] = {L"m", L"mo", L"mor", L""};

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Milliseconds of one step: the change, a synchronous repaint of the list and the posted messages.
double Step(varkon::win::MainWindow& window, const std::function<void()>& change) {
    const auto start = std::chrono::steady_clock::now();
    change();
    RedrawWindow(window.listView(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The medians of one measurement, in milliseconds.
struct Figures {
    double repaint = 0;
    std::vector<double> typing;
    double byName = 0;
    double byKarma = 0;
};

Figures Measure(std::size_t players, int rounds, bool withFriends) {
    varkon::win::MainWindow window({"127.0.0.1", 9});
    ShowWindow(window.handle(), SW_SHOW);
    Pump();
    const auto parseStart = std::chrono::steady_clock::now();
    varkon::players::PlayerTable stats = varkon::players::ParsePage(varkon::tools::GenerateStatusPage(players));
    const double generateAndParse =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - parseStart).count();
    const double shown = Step(window, [&] { window.state().showTable(std::move(stats)); });
    std::size_t friends = 0;
    // Only the list is measured: no icon in the notification area.
    window.state().setNotices(false);
    if (withFriends)
        for (std::size_t row = 0; row < window.rowCount(); row += row < 20 ? 1 : 5000, ++friends)
            window.state().setFriendRow(row, true);

    std::vector<double> repaint;
    for (int round = 0; round < rounds; ++round) repaint.push_back(Step(window, [] {}));

    std::vector<std::vector<double>> typing(std::size(kTyping));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t filter = 0; filter < std::size(kTyping); ++filter)
            typing[filter].push_back(Step(window, [&] { SetWindowTextW(window.filterBox(), kTyping[filter]); }));

    std::vector<double> byName;
    std::vector<double> byKarma;
    for (int round = 0; round < rounds; ++round) {
        byName.push_back(Step(window, [&] { window.sortByColumn(0); }));
        byKarma.push_back(Step(window, [&] { window.sortByColumn(1); }));
    }
    std::printf("%9zu players, %zu friends: page made and parsed %8.1f ms, shown %7.2f ms, rows %zu\n", players,
                friends, generateAndParse, shown, window.rowCount());
    std::printf("%9s a repaint of the list alone %7.3f ms\n", "", Median(repaint));
    std::printf("%9s typing (median ms):", "");
    for (std::size_t filter = 0; filter < std::size(kTyping); ++filter)
        std::printf("  '%ls' %7.3f", kTyping[filter], Median(typing[filter]));
    std::printf("\n%9s clearing the filter %7.3f ms, sort by name %7.3f ms, sort by karma %7.3f ms (%d rounds)\n", "",
                Median(typing.back()), Median(byName), Median(byKarma), rounds);
    std::fflush(stdout);
    Figures figures{Median(repaint), {}, Median(byName), Median(byKarma)};
    for (const auto& samples : typing) figures.typing.push_back(Median(samples));
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    for (const std::size_t players : {std::size_t{100'000}, std::size_t{1'000'000}}) {
        const Figures without = Measure(players, rounds, false);
        const Figures with = Measure(players, rounds, true);
        std::printf("%9zu players, with friends / without: repaint %.2f, typing", players,
                    with.repaint / without.repaint);
        for (std::size_t filter = 0; filter < std::size(kTyping); ++filter)
            std::printf(" '%ls' %.2f", kTyping[filter], with.typing[filter] / without.typing[filter]);
        std::printf(", sort by name %.2f, by karma %.2f\n", with.byName / without.byName,
                    with.byKarma / without.byKarma);
        std::fflush(stdout);
    }
    return 0;
}
