// SPDX-License-Identifier: MIT
// From F5 to a shown list, against the bare transfer of the same page, side by side in one run. A sample server on
// 127.0.0.1 (a thread of this process) serves a generated page of 100 000 and of 1 000 000 players; every measured
// run is a child process of its own (this program again, or the command), so that its peak memory is its own:
//   transfer  connect, send the request, read every byte and throw it away (plain blocking socket)
//   parse     the same page, already in memory, through ParsePage
//   fetch     the fetch over the Qt adapter, reading the table as the bytes arrive (as the command does)
//   window    the same into the window state, to a shown list (as the window does, without its widgets)
//   command   varkon-players --filter NOBODY fetching the page; curl -s -o /dev/null of the same URL;
//             varkon-players --page FILE --filter NOBODY on the saved page; with VARKON_BENCH_PLAYERS_BEFORE set to
//             another build of the command, its fetch too
// The runs of one size take turns, round after round; the summary gives medians, each as a ratio to the bare
// transfer and to the larger of the transfer and the parse, and peak memory as a ratio to the page. Each comparison
// times both sides alike: transfer, parse, fetch and window from their first step in a process already running (as
// F5 in an open window), without the process's start; the command, curl and --page from start to exit, process
// start included on every side.
//
//   fetch_bench [ROUNDS]          (5 by default)

#include "core/fetch/fetch_machine.h"
#include "core/fetch/fetch_texts.h"
#include "core/players/page_parser.h"
#include "core/report/error_reporter.h"
#include "core/window/window_state.h"
#include "page_generator.h"
#include "qt/fetch/client_socket.h"
#include "qt/fetch/fetch_once.h"
#include "sample_server.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A filter no generated name holds: the command then writes nothing, and its time is the fetch's.
constexpr const char* kNobody = "qqqzzzqqq";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------- the child runs, each printing its seconds

int TransferRun(std::uint16_t port) {
    const auto start = Clock::now();
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
    const std::string request = varkon::fetch::RequestText({"127.0.0.1", port});
    if (::send(s, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) return 1;
    std::vector<char> buffer(64 << 10);
    std::size_t total = 0;
    for (ssize_t n; (n = ::recv(s, buffer.data(), buffer.size(), 0)) > 0;) total += static_cast<std::size_t>(n);
    ::close(s);
    std::printf("%.6f %zu\n", Seconds(Clock::now() - start), total);
    return 0;
}

int ParseRun(const std::string& pagePath) {
    const std::string page = ReadFile(pagePath);
    const auto start = Clock::now();
    const varkon::players::PlayerTable table = varkon::players::ParsePage(page);
    std::printf("%.6f %zu\n", Seconds(Clock::now() - start), table.size());
    return 0;
}

int FetchRun(int argc, char** argv, std::uint16_t port) {
    QCoreApplication application(argc, argv);
    const auto start = Clock::now();
    const varkon::fetch::FetchResult result = varkon::fetch::FetchOnce({"127.0.0.1", port}, {});
    const double seconds = Seconds(Clock::now() - start);
    if (!result.table) return 1;
    std::printf("%.6f %zu\n", seconds, result.table->size());
    return 0;
}

// The window's side of a fetch without its widgets: the window state, told when the fetch has ended.
class ShownList : public varkon::fetch::ActionSink, public varkon::report::ErrorReporter {
public:
    ShownList() : state(*this) {}
    void carryOut(const varkon::fetch::FetchAction& action) override {
        state.carryOut(action);
        if (std::holds_alternative<varkon::fetch::action::FetchEnded>(action)) ended = true;
    }
    void reportError(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
    varkon::window::WindowState state;
    bool ended = false;
};

int WindowRun(int argc, char** argv, std::uint16_t port) {
    QCoreApplication application(argc, argv);
    ShownList shown;
    const auto start = Clock::now();
    varkon::fetch::ClientSocket socket(nullptr, varkon::fetch::RealSocketSystem());
    varkon::fetch::FetchMachine machine({"127.0.0.1", port}, socket, shown);
    socket.setEventSink(&machine);
    machine.handle(varkon::fetch::event::RefreshOrStop{});
    while (!shown.ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = Seconds(Clock::now() - start);
    std::printf("%.6f %zu\n", seconds, shown.state.count());
    return shown.state.count() > 0 ? 0 : 1;
}

// ---------------------------------------------------------------- the parent

struct Run {
    double seconds = 0;
    double peakBytes = 0;
    bool ok = false;
};

// Runs program with args, its standard output to outPath, and waits for it: its wall time and peak resident memory.
Run SpawnAndWait(const std::vector<std::string>& command, const std::string& outPath) {
    std::vector<std::string> all = command;
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = Seconds(Clock::now() - start);
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A child's peak memory counts the memory of whoever started it (the kernel keeps the larger of the two at
// exec), so the runs are started by a small process forked before the pages are made: it reads commands (strings
// ended by NUL, the command by an empty one) from one pipe and answers each with its Run on the other.
class Spawner {
public:
    Spawner() {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::exit(1);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            Serve(toChild[0], toParent[1]);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_out = toChild[1];
        m_in = toParent[0];
    }
    ~Spawner() {
        ::close(m_out);
        ::close(m_in);
        ::waitpid(m_pid, nullptr, 0);
    }

    Run run(const std::vector<std::string>& command, const std::string& outPath) {
        std::string message;
        for (const std::string& part : command) message += part + '\0';
        message += '\0';
        message += outPath + '\0';
        if (::write(m_out, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return {};
        Run run;
        if (::read(m_in, &run, sizeof run) != static_cast<ssize_t>(sizeof run)) return {};
        return run;
    }

private:
    static void Serve(int in, int out) {
        std::vector<std::string> command;
        std::string part;
        bool commandDone = false;
        char c;
        while (::read(in, &c, 1) == 1) {
            if (c != '\0') {
                part += c;
            } else if (commandDone) {
                const Run run = SpawnAndWait(command, part);
                if (::write(out, &run, sizeof run) != static_cast<ssize_t>(sizeof run)) return;
                command.clear();
                part.clear();
                commandDone = false;
            } else if (part.empty()) {
                commandDone = true;
            } else {
                command.push_back(std::move(part));
                part.clear();
            }
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
};

Spawner* g_spawner = nullptr;

// Runs program with args through the spawner; the seconds are the program's own when it prints them first.
Run Spawn(const std::string& program, const std::vector<std::string>& args, bool timesItself,
          const std::string& outPath) {
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    Run run = g_spawner->run(command, outPath);
    if (timesItself && run.ok) run.seconds = std::strtod(ReadFile(outPath).c_str(), nullptr);
    return run;
}

bool HasProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The system's load averages, for the record: the runs share the machine with whatever else runs on it.
std::string LoadAverage() {
    std::string load = ReadFile("/proc/loadavg");
    return load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        const std::string kind = argv[2];
        const char* value = argc >= 4 ? argv[3] : "";
        const auto port = static_cast<std::uint16_t>(std::atoi(value));
        if (kind == "transfer") return TransferRun(port);
        if (kind == "parse") return ParseRun(value);
        if (kind == "fetch") return FetchRun(argc, argv, port);
        if (kind == "window") return WindowRun(argc, argv, port);
        if (kind == "idle") {
            std::printf("0\n");
            return 0;
        }
        return 2;
    }
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    Spawner spawner;
    g_spawner = &spawner;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("varkon-fetch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const std::string outPath = (work / "out").string();
    const bool withCurl = HasProgram("curl");

    std::printf(
        "F5 to a shown list against the bare transfer, %d rounds, medians (peak memory: maximum resident set); load "
        "average %s\n",
        rounds, LoadAverage().c_str());
    for (const std::size_t players : {std::size_t(100'000), std::size_t(1'000'000)}) {
        const std::string page = varkon::tools::GenerateStatusPage(players, varkon::tools::kDefaultPageSeed);
        const std::string pagePath = (work / "page.raw").string();
        std::ofstream(pagePath, std::ios::binary).write(page.data(), static_cast<std::streamsize>(page.size()));
        varkon::sampleserver::Limits limits;
        limits.lifetime = std::chrono::seconds(3600);
        limits.maxConnections = 1 << 20;
        auto server = std::make_unique<varkon::sampleserver::SampleServer>(page, 0, limits);
        if (!server->listening()) return 1;
        const std::string port = std::to_string(server->port());
        static bool stop = false;
        stop = false;
        std::thread serving([&server] { server->run([] { return stop; }); });
        const std::string url = "http://127.0.0.1:" + port + "/status/";

        struct Kind {
            const char* name;
            std::string program;
            std::vector<std::string> args;
            bool timesItself;
        };
        std::vector<Kind> kinds = {
            {"transfer", self, {"--run", "transfer", port}, true},
            {"parse", self, {"--run", "parse", pagePath}, true},
            {"fetch", self, {"--run", "fetch", port}, true},
            {"window", self, {"--run", "window", port}, true},
            {"idle", self, {"--run", "idle"}, false},
            // The spawner was started before the server: the command is told of it through env.
            {"varkon-players fetch",
             "env",
             {"VARKON_STATUS_SERVER=127.0.0.1:" + port, VARKON_PLAYERS_PROGRAM, "--filter", kNobody},
             false},
            {"varkon-players --page", VARKON_PLAYERS_PROGRAM, {"--page", pagePath, "--filter", kNobody}, false},
        };
        if (withCurl) kinds.push_back({"curl", "curl", {"-s", "-o", "/dev/null", url}, false});
        // Another build of the command (VARKON_BENCH_PLAYERS_BEFORE), say the one before a change, beside this one.
        if (const char* before = std::getenv("VARKON_BENCH_PLAYERS_BEFORE"))
            kinds.push_back({"varkon-players before",
                             "env",
                             {"VARKON_STATUS_SERVER=127.0.0.1:" + port, before, "--filter", kNobody},
                             false});
        std::map<std::string, std::vector<double>> seconds;
        std::map<std::string, std::vector<double>> peaks;
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                const Kind& kind = kinds[(k + static_cast<std::size_t>(round)) % kinds.size()];
                std::fprintf(stderr, "%zu players, round %d: %s\n", players, round + 1, kind.name);
                const Run run = Spawn(kind.program, kind.args, kind.timesItself, outPath);
                if (!run.ok) {
                    std::fprintf(stderr, "%s failed\n", kind.name);
                    continue;
                }
                seconds[kind.name].push_back(run.seconds);
                peaks[kind.name].push_back(run.peakBytes);
            }
        stop = true;
        // One more connection wakes the server's accept so that it sees the stop.
        Spawn(self, {"--run", "transfer", port}, true, outPath);
        serving.join();
        server.reset();

        const double pageMB = static_cast<double>(page.size()) / 1e6;
        const double transfer = Median(seconds["transfer"]);
        const double parse = Median(seconds["parse"]);
        const double limit = std::max(transfer, parse);
        const double idle = Median(peaks["idle"]);
        std::printf("\n%zu players, a page of %.1f MB\n", players, pageMB);
        std::printf("  %-22s %10s %12s %12s %10s %12s %14s\n", "", "median", "÷ transfer", "÷ larger", "peak MB",
                    "÷ page", "above idle ÷ page");
        for (const Kind& kind : kinds) {
            const double s = Median(seconds[kind.name]);
            const double peak = Median(peaks[kind.name]);
            std::printf("  %-22s %8.1f ms %11.2fx %11.2fx %10.1f %11.2fx %13.2fx\n", kind.name, s * 1e3, s / transfer,
                        s / limit, peak / 1e6, peak / static_cast<double>(page.size()),
                        (peak - idle) / static_cast<double>(page.size()));
        }
        if (withCurl) {
            const double curl = Median(seconds["curl"]);
            const double saved = Median(seconds["varkon-players --page"]);
            std::printf("  varkon-players fetch ÷ the larger of curl and --page: %.2fx (bound 1.2x)\n",
                        Median(seconds["varkon-players fetch"]) / std::max(curl, saved));
        }
        std::printf("  window ÷ the larger of transfer and parse: %.2fx (bound 1.2x)\n",
                    Median(seconds["window"]) / limit);
    }
    std::printf("\nload average at the end: %s\n", LoadAverage().c_str());
    std::filesystem::remove_all(work);
    return 0;
}
