// SPDX-License-Identifier: MIT
// The player list under typing and sorting, measured as the user feels it: every
// keystroke is the model update, the event processing and a repaint of the list. Our
// list (a table model over the player table with a vector of shown rows) runs side by
// side with two stock Qt ways of showing the same rows: QStandardItemModel behind a
// QSortFilterProxyModel, and a QTreeWidget rebuilt on every change. A summary of
// medians and ratios follows the benchmark table.

#include "core/list/list_rules.h"
#include "core/players/page_parser.h"
#include "core/report/error_reporter.h"
#include "core/window/window_state.h"
#include "page_generator.h"
#include "qt/list/player_list_model.h"
#include "qt/list/player_list_view.h"
#include "qt/text/qstring1251.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using varkon::players::PlayerTable;
using varkon::text::FromCp1251;

constexpr std::size_t kPlayers = 100'000;
constexpr std::size_t kManyPlayers = 1'000'000;
// The typing benchmarks step through this in order and start again after the empty string, so
// sample i belongs to filter i % 4. PrintPerFilter relies on that, and ResetOnly relies on the
// empty filter being last.
const std::array<std::string, 4> kTyping = {"m", "mo", "mor", ""};
constexpr int kListWidth = 642;
constexpr int kListHeight = 340;

// Every keystroke's wall time, per benchmark, for the medians in the summary.
std::map<std::string, std::vector<double>> g_samples;
// Set by BM_OursTyping1M and printed by PrintSummary; it stays 0 when that benchmark has not run.
double g_peakMegabytes = 0;
// Set by BM_SortPeak1M, and likewise 0 when that one has not run.
double g_sortPeakMegabytes = 0;

// The generated page text lives until the return, so it counts towards the process's peak memory
// along with the table.
PlayerTable MakeStats(std::size_t players) {
    return varkon::players::ParsePage(varkon::tools::GenerateStatusPage(players));
}

// Built on the first call and kept until the process ends. Benchmarks that hand the table to
// OurList give it a copy; TreeWidgetList keeps a reference, which this lifetime makes valid.
const PlayerTable& Players() {
    static const PlayerTable stats = MakeStats(kPlayers);
    return stats;
}

// Once called, this keeps a million-player table resident for the rest of the process. The two
// benchmarks that report peak memory therefore build their own table with MakeStats.
const PlayerTable& ManyPlayers() {
    static const PlayerTable stats = MakeStats(kManyPlayers);
    return stats;
}

// On Linux ru_maxrss is in KiB, hence the single division. It is the high-water mark of the whole
// process: it does not fall when memory is freed, so a reading covers everything that ran before
// it.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Processing the events here gets the work of showing the view done before the first keystroke is
// timed.
void ShowList(QAbstractItemView& view) {
    view.resize(kListWidth, kListHeight);
    view.show();
    QApplication::processEvents();
}

// Times one keystroke: the change, the events it posted, and a synchronous repaint.
double Keystroke(QAbstractItemView& view, const std::function<void()>& change) {
    const auto start = std::chrono::steady_clock::now();
    change();
    QApplication::processEvents();
    // Item views draw their rows in the viewport, so that is the widget to repaint. repaint()
    // paints before it returns, where update() would leave the painting to a later event, outside
    // the measured time.
    view.viewport()->repaint();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// Must be called once per iteration: the benchmarks that use it are registered with UseManualTime,
// so the library takes its time from here. The same value goes to g_samples, from which
// PrintSummary computes its medians.
void Record(benchmark::State& state, const char* name, double seconds) {
    state.SetIterationTime(seconds);
    g_samples[name].push_back(seconds);
}

// Ours: the window state, and the list model and view of the program over it.
struct OurList {
    // The body runs after the members at the end of the struct are built. The model is attached
    // before the table arrives, so the view is already connected when the rows come in.
    explicit OurList(PlayerTable players) {
        view.setModel(&model);
        state.showTable(std::move(players));
        ShowList(view);
    }
    // The filter typed (UTF-8) with the rows sorted by sortColumn (-1: page order), as the window fills them.
    void fill(std::string_view filter, int sortColumn) {
        // Both calls belong to the keystroke when fill is the timed change, so the time includes
        // sortBy even where the column stays the same.
        state.sortBy(sortColumn);
        state.setFilterText(filter);
    }
    // The order of the members matters: state takes errors, model takes state, and the view shows
    // the model. They are built in this order and destroyed in reverse, so the view goes before
    // what it reads.
    class NoErrors : public varkon::report::ErrorReporter {
    public:
        void reportError(const std::string&) override {}
    } errors;
    varkon::window::WindowState state{errors};
    varkon::list::PlayerListModel model{state};
    varkon::list::PlayerListView view;
};

// The proxy way: every cell a QStandardItem, the filter in QSortFilterProxyModel.
struct ProxyList {
    // Creates one item for each cell, 500 000 for 100 000 players in five columns. The source
    // model owns the items, and all of this happens before any timing.
    explicit ProxyList(const PlayerTable& stats) : source(static_cast<int>(stats.size()), varkon::list::kColumnCount) {
        for (int row = 0; row < static_cast<int>(stats.size()); ++row) {
            const varkon::players::PlayerRecord& stat = stats[static_cast<std::size_t>(row)];
            for (int column = 0; column < varkon::list::kColumnCount; ++column)
                source.setItem(row, column, new QStandardItem(FromCp1251(varkon::list::ColumnText(stat, column))));
        }
        proxy.setSourceModel(&source);
        // Column 0 alone is matched, without regard to case.
        proxy.setFilterKeyColumn(0);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        // With uniform heights the view can take one row's height for the others instead of
        // measuring each of them.
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&proxy);
        ShowList(view);
    }
    // Declared before the proxy and the view, so that it is destroyed after both.
    QStandardItemModel source;
    QSortFilterProxyModel proxy;
    QTreeView view;
};

// The item-widget way: a QTreeWidget rebuilt from the shown rows on every change.
struct TreeWidgetList {
    // Keeps a reference, not a copy: the table must outlive this list.
    explicit TreeWidgetList(const PlayerTable& players) : stats(players) {
        view.setColumnCount(varkon::list::kColumnCount);
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        fill("");
        ShowList(view);
    }
    void fill(const std::string& filter) {
        // Holds back painting while the items are replaced; switching updates on again below
        // schedules the repaint.
        view.setUpdatesEnabled(false);
        // Deletes the items of the previous filter, so the cost of freeing them is part of each
        // rebuild.
        view.clear();
        QList<QTreeWidgetItem*> items;
        // MatchFilter returns indices into stats, and cells are made for the matching rows alone.
        // A narrow filter thus builds far fewer items than the empty one.
        for (const std::uint32_t index : varkon::list::MatchFilter(stats, varkon::list::FilterOfUtf8(filter)).rows) {
            QStringList cells;
            for (int column = 0; column < varkon::list::kColumnCount; ++column)
                cells.append(FromCp1251(varkon::list::ColumnText(stats[index], column)));
            items.append(new QTreeWidgetItem(cells));
        }
        // One call for the whole list spares the widget an insertion per row; the widget takes
        // ownership of the items.
        view.addTopLevelItems(items);
        view.setUpdatesEnabled(true);
    }
    const PlayerTable& stats;
    QTreeWidget view;
};

// The floor under every keystroke of ours: a table model that computes nothing, reset in our list view to
// the same number of rows as our filter keystrokes show (all, then fewer), with its events and repaint.
class CountingModel : public QAbstractTableModel {
public:
    // The row count changes between the begin and end calls, as Qt's model contract requires; the
    // view asks for the new count after the reset.
    void setRows(int rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // A valid parent has no children, which is what makes this a flat table rather than a tree.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : varkon::list::kColumnCount;
    }
    // Formats the row number for display and returns an empty value for every other role, so the
    // measured time is nearly all the view's.
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }

private:
    int m_rows = 0;
};

void ResetOnly(benchmark::State& state, const char* name, std::size_t players) {
    const PlayerTable& stats = Players();
    // The matching is done once, before the loop, and is not timed. players / kPlayers is an
    // integer factor, 1 or 10: a filter that matches 2 500 of the 100 000 players is counted as 25
    // 000 rows for a million.
    std::vector<int> rows;
    // The row counts of our keystrokes m, mo, mor and empty, scaled from the 100 000-player table.
    for (const std::string& filter : kTyping)
        rows.push_back(static_cast<int>(
            varkon::list::MatchFilter(stats, varkon::list::FilterOfUtf8(filter)).rows.size() * (players / kPlayers)));
    CountingModel model;
    varkon::list::PlayerListView view;
    view.setModel(&model);
    // The last count is the empty filter's, so the view starts as it does for a list with no
    // filter typed.
    model.setRows(rows.back());
    ShowList(view);
    std::size_t next = 0;
    for (auto _ : state) {
        const int count = rows[next++ % rows.size()];
        Record(state, name, Keystroke(view, [&] { model.setRows(count); }));
    }
}

void BM_ResetOnly(benchmark::State& state) {
    ResetOnly(state, "ResetOnly", kPlayers);
}

void BM_ResetOnly1M(benchmark::State& state) {
    ResetOnly(state, "ResetOnly1M", kManyPlayers);
}

void OursTyping(benchmark::State& state, const char* name, PlayerTable stats) {
    // Read before the move below, which leaves stats without a dependable size.
    const std::size_t rows = stats.size();
    OurList list(std::move(stats));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& filter = kTyping[next++ % kTyping.size()];
        // The -1 keeps the rows in page order, so this measures filtering without sorting.
        Record(state, name, Keystroke(list.view, [&] { list.fill(filter, -1); }));
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_OursTyping(benchmark::State& state) {
    OursTyping(state, "OursTyping", Players());
}

void BM_OursTyping1M(benchmark::State& state) {
    // The table is a temporary moved into the list, so no second million-player table is alive
    // while the peak builds up.
    OursTyping(state, "OursTyping1M", MakeStats(kManyPlayers));
    // The list is already destroyed here, but the high-water mark still holds its memory.
    g_peakMegabytes = PeakMegabytes();
    state.counters["peak_MB"] = g_peakMegabytes;
}

void BM_ProxyTyping(benchmark::State& state) {
    ProxyList list(Players());
    std::size_t next = 0;
    for (auto _ : state) {
        // Converted outside Keystroke, so the proxy's time does not include making the QString.
        const QString filter = QString::fromStdString(kTyping[next++ % kTyping.size()]);
        Record(state, "ProxyTyping", Keystroke(list.view, [&] { list.proxy.setFilterFixedString(filter); }));
    }
}

void BM_TreeWidgetTyping(benchmark::State& state) {
    TreeWidgetList list(Players());
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& filter = kTyping[next++ % kTyping.size()];
        Record(state, "TreeWidgetTyping", Keystroke(list.view, [&] { list.fill(filter); }));
    }
}

void OursClearFilter(benchmark::State& state, const char* name, PlayerTable stats) {
    OurList list(std::move(stats));
    for (auto _ : state) {
        // Narrowing the list and processing its events happen outside Keystroke; the sample holds
        // nothing but the way back to the full list.
        list.fill("mor", -1);
        QApplication::processEvents();
        Record(state, name, Keystroke(list.view, [&] { list.fill("", -1); }));
    }
}

void BM_OursClearFilter(benchmark::State& state) {
    OursClearFilter(state, "OursClearFilter", Players());
}

void BM_OursClearFilter1M(benchmark::State& state) {
    OursClearFilter(state, "OursClearFilter1M", MakeStats(kManyPlayers));
}

void BM_ProxyClearFilter(benchmark::State& state) {
    ProxyList list(Players());
    for (auto _ : state) {
        list.proxy.setFilterFixedString(QStringLiteral("mor"));
        QApplication::processEvents();
        // An empty pattern accepts each row, so the proxy has to bring back all those that "mor"
        // had hidden.
        Record(state, "ProxyClearFilter", Keystroke(list.view, [&] { list.proxy.setFilterFixedString(QString()); }));
    }
}

// Indexed by the list's column number, so the order must follow the program's columns. If
// kColumnCount grew without a new name here, the last entries would be null pointers and SortName
// would fail on them.
const char* const kColumnNames[varkon::list::kColumnCount] = {"name", "karma", "kills", "fame", "guild"};

// Gives "OursFirstSort1M/name" for a million players and "OursFirstSort/name" otherwise.
// PrintSummary finds the samples by these exact strings, so a change of format must be made there
// too.
std::string SortName(const char* what, int column, std::size_t players) {
    return std::string(what) + (players == kManyPlayers ? "1M/" : "/") + kColumnNames[column];
}

// A header click on a list in table order, with no order kept yet: every click on a new table of the same players.
void OursFirstSort(benchmark::State& state, int column, std::size_t players) {
    const PlayerTable& source = players == kManyPlayers ? ManyPlayers() : Players();
    // The list takes over the table it is given, so it gets a copy and the shared one stays whole
    // for the next benchmark.
    OurList list{PlayerTable(source)};
    const std::string name = SortName("OursFirstSort", column, players);
    for (auto _ : state) {
        // The pause concerns the library's own clocks; the manual time leaves out the new table
        // anyway, since Keystroke starts after it.
        state.PauseTiming();
        list.state.showTable(PlayerTable(source));
        // Handles what the new table posted, so that those events are not charged to the click.
        QApplication::processEvents();
        state.ResumeTiming();
        Record(state, name.c_str(), Keystroke(list.view, [&] { list.state.sortBy(column); }));
    }
}

// A second click on the column the list is sorted by.
void OursRepeatedSort(benchmark::State& state, int column, std::size_t players) {
    OurList list{PlayerTable(players == kManyPlayers ? ManyPlayers() : Players())};
    // The first sort is done here, untimed, so that even the first sample is a repeated click.
    list.state.sortBy(column);
    QApplication::processEvents();
    const std::string name = SortName("OursRepeatedSort", column, players);
    for (auto _ : state) Record(state, name.c_str(), Keystroke(list.view, [&] { list.state.sortBy(column); }));
}

// Typing the filter while the list is sorted by a column.
void OursTypingSorted(benchmark::State& state, int column, std::size_t players) {
    OurList list{PlayerTable(players == kManyPlayers ? ManyPlayers() : Players())};
    // Sorts the full list before the loop, so the first keystroke does not pay for the initial
    // sort.
    list.fill("", column);
    QApplication::processEvents();
    const std::string name = SortName("OursTypingSorted", column, players);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& filter = kTyping[next++ % kTyping.size()];
        Record(state, name.c_str(), Keystroke(list.view, [&] { list.fill(filter, column); }));
    }
}

void BM_TreeWidgetSortByName(benchmark::State& state) {
    TreeWidgetList list(Players());
    for (auto _ : state) {
        // sortItems reorders the items in place. Without this rebuild, each iteration after the
        // first would sort a list already in order.
        list.fill("");
        QApplication::processEvents();
        Record(state, "TreeWidgetSortByName",
               Keystroke(list.view, [&] { list.view.sortItems(0, Qt::AscendingOrder); }));
    }
}

// Takes a copy because it sorts. For 1, 2, 3, 4 the middle index is 2 and the result is (2 + 3) /
// 2 = 2.5; for three values it is the second. No values give 0, which Compare and Scale take as a
// benchmark that did not run.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianMs(const std::string& name) {
    // An unknown name adds an empty entry to the map and gives 0.
    return Median(g_samples[name]) * 1e3;
}

// The ratio is theirs over ours, so larger is better for ours: 2 ms against 30 ms prints 15.0x.
// The target is printed beside it for the reader and does not affect the exit code.
void Compare(const char* what, const std::string& ours, const std::string& theirs, const char* theirLabel,
             double target) {
    const double a = MedianMs(ours);
    const double b = MedianMs(theirs);
    // Leaves the line out when either side has no samples, as when a command-line filter skipped
    // it, and so avoids dividing by zero.
    if (a <= 0 || b <= 0) return;
    std::printf("  %-34s ours %9.3f ms   %-24s %9.3f ms   %7.1fx (target >= %.0fx)\n", what, a, theirLabel, b, b / a,
                target);
}

// The ratio runs the other way from Compare's: the large table over the small one, so 6 ms beside
// 2 ms prints 3.0x and smaller is better.
void Scale(const char* what, const std::string& many, const std::string& few, const char* target) {
    const double a = MedianMs(many);
    const double b = MedianMs(few);
    if (a <= 0 || b <= 0) return;
    std::printf("  %-34s %9.3f ms   beside %9.3f ms   %5.1fx %s\n", what, a, b, a / b, target);
}

// The medians of each filter of the typing, from samples taken in kTyping's order.
void PrintPerFilter(const char* what, std::size_t players, const std::string& name) {
    const std::vector<double>& samples = g_samples[name];
    if (samples.empty()) return;
    std::printf("  %-18s %8zu players", what, players);
    for (std::size_t filter = 0; filter < kTyping.size(); ++filter) {
        std::vector<double> own;
        // Takes every fourth sample from the filter's own position: for "mo" these are 1, 5, 9 and
        // so on. The typing benchmarks run 20 or 40 iterations, multiples of four, so the
        // positions still hold if a benchmark is repeated.
        for (std::size_t i = filter; i < samples.size(); i += kTyping.size()) own.push_back(samples[i]);
        std::printf("   '%s' %7.3f", kTyping[filter].c_str(), Median(own) * 1e3);
    }
    std::printf(" ms\n");
}

void PrintSummary() {
    std::printf("\nMedian keystroke (model update + events + repaint), %zu players\n", kPlayers);
    Compare("filter m, mo, mor, empty", "OursTyping", "ProxyTyping", "QSortFilterProxyModel", 10);
    Compare("filter m, mo, mor, empty", "OursTyping", "TreeWidgetTyping", "QTreeWidget rebuild", 3);
    Compare("clear filter to all rows", "OursClearFilter", "ProxyClearFilter", "QSortFilterProxyModel", 50);
    Compare("first sort by name", "OursFirstSort/name", "TreeWidgetSortByName", "QTreeWidget::sortItems", 100);
    std::printf("\nOurs, median, %zu players beside %zu\n", kManyPlayers, kPlayers);
    Scale("filter m, mo, mor, empty", "OursTyping1M", "OursTyping", "(target <= 8 ms and <= 3x)");
    Scale("a model that computes nothing", "ResetOnly1M", "ResetOnly", "(the list view's own share)");
    Scale("clear filter to all rows", "OursClearFilter1M", "OursClearFilter", "");
    Scale("first sort by name", "OursFirstSort1M/name", "OursFirstSort/name", "");
    // Guards the max_element below, whose result must not be dereferenced for an empty vector.
    if (!g_samples["OursTyping1M"].empty())
        std::printf("%zu players: slowest filter keystroke %.3f ms; peak memory after typing %.0f MB\n", kManyPlayers,
                    *std::max_element(g_samples["OursTyping1M"].begin(), g_samples["OursTyping1M"].end()) * 1e3,
                    g_peakMegabytes);
    std::printf("\nEach filter of the typing on its own, median\n");
    PrintPerFilter("ours", kManyPlayers, "OursTyping1M");
    PrintPerFilter("ours", kPlayers, "OursTyping");
    PrintPerFilter("computing nothing", kManyPlayers, "ResetOnly1M");
    PrintPerFilter("computing nothing", kPlayers, "ResetOnly");
    std::printf("\nSorting, median: a first click, a second click, a filter keystroke while sorted\n");
    // Unlike Compare and Scale, this table prints its lines regardless, with 0.000 for a benchmark
    // that did not run.
    for (const std::size_t players : {kManyPlayers, kPlayers})
        for (int column = 0; column < varkon::list::kColumnCount; ++column)
            std::printf("  %-6s %8zu players   first %8.3f ms   again %7.3f ms   keystroke %7.3f ms\n",
                        kColumnNames[column], players, MedianMs(SortName("OursFirstSort", column, players)),
                        MedianMs(SortName("OursRepeatedSort", column, players)),
                        MedianMs(SortName("OursTypingSorted", column, players)));
    std::printf("%zu players: peak memory with every column's order kept %.0f MB\n", kManyPlayers, g_sortPeakMegabytes);
}

// The fixed iteration count keeps the library from choosing its own, which bounds the slow
// benchmarks and keeps the number of samples known. The functions passed here must call Record in
// each iteration.
void Register(const char* name, void (*function)(benchmark::State&), int keystrokes) {
    benchmark::RegisterBenchmark(name, function)
        ->Iterations(keystrokes)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The three sorting benchmarks of every column at a number of players.
void RegisterSorts(std::size_t players, int keystrokes) {
    for (int column = 0; column < varkon::list::kColumnCount; ++column) {
        // The column and the number of players are passed on to the function after its State.
        benchmark::RegisterBenchmark(SortName("OursFirstSort", column, players).c_str(), OursFirstSort, column, players)
            ->Iterations(keystrokes)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(SortName("OursRepeatedSort", column, players).c_str(), OursRepeatedSort, column,
                                     players)
            ->Iterations(keystrokes)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        // Four times the iterations, so that each of the four filters gets as many samples as a
        // sort does: 5 becomes 20, five per filter.
        benchmark::RegisterBenchmark(SortName("OursTypingSorted", column, players).c_str(), OursTypingSorted, column,
                                     players)
            ->Iterations(4 * keystrokes)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Peak memory once a list of every player has kept its order by every column.
void BM_SortPeak1M(benchmark::State& state) {
    OurList list(MakeStats(kManyPlayers));
    for (auto _ : state)
        for (int column = 0; column < varkon::list::kColumnCount; ++column) {
            // Goes back to page order before each column's sort.
            list.fill("", -1);
            list.state.sortBy(column);
        }
    // Read while the list is still alive, though the value would be at least as high later. It
    // also covers the typing benchmark that ran before.
    g_sortPeakMegabytes = PeakMegabytes();
    state.counters["peak_MB"] = g_sortPeakMegabytes;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is constructed.
    // Offscreen lets the benchmark run without a display; a platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The million-player runs go first, so that the peak memory after typing, and then after sorting by every
    // column, is the program's alone.
    Register("OursTyping1M", BM_OursTyping1M, 20);
    // Registered directly rather than through Register: it sets no iteration time, so manual
    // timing would have nothing to report.
    benchmark::RegisterBenchmark("SortPeak1M", BM_SortPeak1M)->Iterations(1)->Unit(benchmark::kMillisecond);
    Register("OursClearFilter1M", BM_OursClearFilter1M, 20);
    // The first of these to run calls ManyPlayers, whose table then stays in memory; the peak
    // measurements must come before this.
    RegisterSorts(kManyPlayers, 5);
    Register("OursTyping", BM_OursTyping, 40);
    Register("ResetOnly1M", BM_ResetOnly1M, 20);
    Register("ResetOnly", BM_ResetOnly, 40);
    Register("ProxyTyping", BM_ProxyTyping, 20);
    Register("TreeWidgetTyping", BM_TreeWidgetTyping, 20);
    Register("OursClearFilter", BM_OursClearFilter, 100);
    Register("ProxyClearFilter", BM_ProxyClearFilter, 10);
    RegisterSorts(kPlayers, 10);
    Register("TreeWidgetSortByName", BM_TreeWidgetSortByName, 5);
    // Removes the library's own flags from argv, after QApplication has taken Qt's. Whatever is
    // left is reported as unrecognized and ends the program with 1 before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the run, since it reads the samples and peaks that the benchmarks left behind.
    PrintSummary();
    return 0;
}
