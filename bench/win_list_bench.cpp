// SPDX-License-Identifier: MIT
// The Windows player list under typing, clearing and sorting, measured as the user feels it:
// a keystroke is a character (or Backspace) posted to the filter box and taken through the
// program's message loop until the queue is empty, every repaint it caused included; clearing
// sets the filter box's text, a sort is the header click's, each followed by a synchronous
// repaint of the list and the messages they posted. Prints the median of each step at 100 000
// and 1 000 000 players, each size first with no friend and then with friends marked (the first
// 20 rows, on the screen, and every 5 000th), a keystroke as a ratio to a repaint of the list
// alone, the part of a keystroke before its repaints, the list view's own work on a new item count (its scroll
// bars), a repaint of the list after a new item count and after a refill of the same rows, the paints per step in
// each window, and the friends' ratios.
//   win_list_bench [ROUNDS]

#include "core/players/page_parser.h"
#include "page_generator.h"
#include "win32/main_window.h"

#include <windows.h>

#include <commctrl.h>

#include <array>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The keystrokes typed one after the other, and the filter text each leaves.
constexpr std::array<wchar_t, 4> kKeys = {L'm', L'o', L'r', L'\b'};
const wchar_t* const kTyping[] = {L"m", L"mo", L"mor", L"mo"};

// The program's message loop until the queue is empty: the window's own keys first, then the rest.
void Pump(varkon::win::MainWindow* window = nullptr) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (window != nullptr && window->preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of one step: the change, a synchronous repaint of the list and the posted messages.
double Step(varkon::win::MainWindow& window, const std::function<void()>& change) {
    const auto start = std::chrono::steady_clock::now();
    change();
    RedrawWindow(window.listView(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(&window);
    return Since(start);
}

// Milliseconds of one keystroke in the filter box: the character as the keyboard posts it, and everything the
// loop then does until its queue is empty, the repaints the keystroke caused included.
// The part before the repaints (the character taken and the rows, the count and the box changed) goes to handled.
double Keystroke(varkon::win::MainWindow& window, wchar_t key, std::vector<double>& handled) {
    const auto start = std::chrono::steady_clock::now();
    PostMessageW(window.filterBox(), WM_CHAR, key, 1);
    MSG message;
    if (PeekMessageW(&message, window.filterBox(), WM_CHAR, WM_CHAR, PM_REMOVE) && !window.preTranslate(message))
        DispatchMessageW(&message);
    handled.push_back(Since(start));
    Pump(&window);
    return Since(start);
}

// The paint messages the window and its controls receive while this lives, counted and timed through a subclass of
// each; a frame painted from within its window's WM_PAINT is timed in both.
class PaintCounter {
public:
    enum Place : std::size_t { Frame, Window, FilterBox, List, Header, StatusBar, ListFrame, kPlaces };
    static constexpr const char* kNames[kPlaces] = {
        "menu bar and frame", "window", "filter box", "list", "header", "status bar", "list's frame (scroll bars)"};

    explicit PaintCounter(varkon::win::MainWindow& window)
        : m_windows{window.handle(), window.filterBox(), window.listView(), ListView_GetHeader(window.listView()),
                    FindWindowExW(window.handle(), nullptr, STATUSCLASSNAMEW, nullptr)} {
        for (std::size_t index = 0; index < m_windows.size(); ++index)
            SetWindowSubclass(m_windows[index], Count, index, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PaintCounter() {
        for (std::size_t index = 0; index < m_windows.size(); ++index)
            RemoveWindowSubclass(m_windows[index], Count, index);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    std::array<int, kPlaces> counts{};
    std::array<double, kPlaces> milliseconds{};

private:
    static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR index,
                                  DWORD_PTR self) {
        auto& counter = *reinterpret_cast<PaintCounter*>(self);
        std::size_t place = kPlaces;
        if (message == WM_NCPAINT && index == 0) place = Frame;
        if (message == WM_NCPAINT && index + 1 == List) place = ListFrame;
        if (message == WM_PAINT) place = index + 1;
        if (place == kPlaces) return DefSubclassProc(window, message, wParam, lParam);
        const auto start = std::chrono::steady_clock::now();
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        ++counter.counts[place];
        counter.milliseconds[place] += Since(start);
        return result;
    }

    std::array<HWND, StatusBar> m_windows;
};

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The medians of one measurement, in milliseconds.
struct Figures {
    double repaint = 0;
    std::vector<double> typing;
    double clearing = 0;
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

    std::vector<std::vector<double>> typing(kKeys.size());
    std::vector<double> clearing;
    std::vector<double> handled;
    SetFocus(window.filterBox());
    Pump(&window);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t key = 0; key < kKeys.size(); ++key)
            typing[key].push_back(Keystroke(window, kKeys[key], handled));
        clearing.push_back(Step(window, [&] { SetWindowTextW(window.filterBox(), L""); }));
    }
    // The paints are counted in rounds of their own: the counter's subclasses take every message of the windows
    // they watch through the common controls' subclass chain, which under Wine made a paint of the list (and its
    // notices to the window) about three times as slow.
    std::array<int, PaintCounter::kPlaces> paintCounts{};
    std::array<double, PaintCounter::kPlaces> paintTimes{};
    {
        PaintCounter paints(window);
        std::vector<double> ignored;
        for (int round = 0; round < rounds; ++round) {
            for (const wchar_t key : kKeys) Keystroke(window, key, ignored);
            Step(window, [&] { SetWindowTextW(window.filterBox(), L""); });
        }
        paintCounts = paints.counts;
        paintTimes = paints.milliseconds;
    }
    // What the list view itself does with a new item count, without a repaint of the rows: its scroll bars.
    std::vector<double> itemCount;
    const int rows = ListView_GetItemCount(window.listView());
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        ListView_SetItemCountEx(window.listView(), rows - 1 - round % 2, LVSICF_NOINVALIDATEALL);
        itemCount.push_back(Since(start));
        Pump(&window);
    }
    ListView_SetItemCountEx(window.listView(), rows, LVSICF_NOINVALIDATEALL);
    Pump(&window);
    // A repaint of the list alone right after a new item count, and after a refill with the same rows (no new count).
    std::vector<double> afterCount;
    std::vector<double> sameRows;
    for (int round = 0; round < rounds; ++round) {
        afterCount.push_back(Step(
            window, [&] { ListView_SetItemCountEx(window.listView(), rows - 1 - round % 2, LVSICF_NOINVALIDATEALL); }));
        ListView_SetItemCountEx(window.listView(), rows, LVSICF_NOINVALIDATEALL);
        Pump(&window);
        sameRows.push_back(Step(window, [&] { window.state().setFilterText(""); }));
    }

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
    for (std::size_t key = 0; key < kKeys.size(); ++key)
        std::printf("  '%ls' %7.3f", kTyping[key], Median(typing[key]));
    std::printf("\n%9s a keystroke / a repaint of the list alone:", "");
    for (std::size_t key = 0; key < kKeys.size(); ++key)
        std::printf("  '%ls' %.2f", kTyping[key], Median(typing[key]) / Median(repaint));
    std::printf("\n%9s of a keystroke, before its repaints (median) %7.3f ms; a new item count alone %7.3f ms", "",
                Median(handled), Median(itemCount));
    std::printf("\n%9s a new item count and a repaint of the list %7.3f ms; the same rows again and a repaint %7.3f ms",
                "", Median(afterCount), Median(sameRows));
    // Each round is the keystrokes and the clearing, so the clearing's paints are in the counts too.
    const int steps = rounds * static_cast<int>(kKeys.size() + 1);
    std::printf("\n%9s paints a step (keystrokes and clearing, counted apart, their times slowed by the counting):",
                "");
    for (std::size_t place = 0; place < PaintCounter::kPlaces; ++place)
        std::printf(" %s %.2f (%.2f ms)%s", PaintCounter::kNames[place],
                    static_cast<double>(paintCounts[place]) / steps, paintTimes[place] / steps,
                    place + 1 < PaintCounter::kPlaces ? "," : "");
    std::printf("\n%9s clearing the filter %7.3f ms, sort by name %7.3f ms, sort by karma %7.3f ms (%d rounds)\n", "",
                Median(clearing), Median(byName), Median(byKarma), rounds);
    std::fflush(stdout);
    Figures figures{Median(repaint), {}, Median(clearing), Median(byName), Median(byKarma)};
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
        for (std::size_t key = 0; key < kKeys.size(); ++key)
            std::printf(" '%ls' %.2f", kTyping[key], with.typing[key] / without.typing[key]);
        std::printf(", clearing %.2f, sort by name %.2f, by karma %.2f\n", with.clearing / without.clearing,
                    with.byName / without.byName, with.byKarma / without.byKarma);
        std::fflush(stdout);
    }
    return 0;
}
