// SPDX-License-Identifier: MIT
// From starting a window program to its first paint on the X display, for several programs taking turns, round after
// round, in the same run: the program against a bare window of the same toolkit. Each program is watched from
// outside, the same way for every one, so that none needs a hook of its own: the root window's damage (the X DAMAGE
// extension, every rectangle drawn on the screen) and its children's mapping. A round starts the program, waits for
// its top-level window (the first one mapped whose _NET_WM_PID is the program's, or any when none says) and takes:
//   map     the window mapped
//   paint   the first paint: the last rectangle drawn in the window in the first burst of drawing after the map
//           (a burst ends when nothing is drawn in it for --gap milliseconds)
//   still   the last rectangle drawn in the window before --quiet milliseconds without any
// then closes the window as its close button does and waits for the program to end. The programs take turns, every
// other round in the opposite order. The summary gives the median of each moment in milliseconds from the start, and
// each program's ratio to the first one's, and the fastest first paint of each.
//
//   startup_bench [--rounds N] [--warmup N] [--gap MS] [--quiet MS] [--log FILE] [--trace] NAME=COMMAND...
//
// The defaults: 10 rounds after 1 not counted (round 0 and below), a gap of 100 ms, quiet for 1500 ms.
// COMMAND is split at spaces; the programs' output goes to --log (/dev/null by default), never to a pipe.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

struct Options {
    int rounds = 10;
    int warmup = 1;
    int gapMs = 100;
    int quietMs = 1500;
    std::string log = "/dev/null";
    bool trace = false;
    std::vector<Program> programs;
};

// Milliseconds from start to each moment of one round; empty when it did not come.
struct Round {
    std::optional<double> map;
    std::optional<double> paint;
    std::optional<double> still;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

[[noreturn]] void Usage() {
    std::fputs("usage: startup_bench [--rounds N] [--warmup N] [--gap MS] [--quiet MS] [--log FILE] [--trace] "
               "NAME=COMMAND...\n",
               stderr);
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage();
            return argv[++i];
        };
        if (arg == "--rounds") {
            options.rounds = std::atoi(value().c_str());
        } else if (arg == "--warmup") {
            options.warmup = std::atoi(value().c_str());
        } else if (arg == "--gap") {
            options.gapMs = std::atoi(value().c_str());
        } else if (arg == "--quiet") {
            options.quietMs = std::atoi(value().c_str());
        } else if (arg == "--log") {
            options.log = value();
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (const auto equals = arg.find('='); equals != std::string::npos && equals > 0) {
            Program program{arg.substr(0, equals), {}};
            std::istringstream words(arg.substr(equals + 1));
            for (std::string word; words >> word;) program.argv.push_back(word);
            if (program.argv.empty()) Usage();
            options.programs.push_back(std::move(program));
        } else {
            Usage();
        }
    }
    if (options.rounds < 1 || options.warmup < 0 || options.gapMs < 1 || options.quietMs < options.gapMs ||
        options.programs.empty())
        Usage();
    return options;
}

// The X connection that watches the screen: the root window's damage and its children's mapping.
class ScreenWatch {
public:
    ScreenWatch() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) Fail("cannot open the display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) Fail("the display has no DAMAGE extension");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_pidAtom = Atom("_NET_WM_PID");
        m_protocolsAtom = Atom("WM_PROTOCOLS");
        m_deleteAtom = Atom("WM_DELETE_WINDOW");
        xcb_flush(m_connection);
    }
    ~ScreenWatch() { xcb_disconnect(m_connection); }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // One round: starts the program, takes its moments, ends it and waits for its window to go.
    Round Run(const Program& program, const Options& options) {
        Drain();
        Round round;
        std::vector<char*> argv;
        for (const std::string& word : program.argv) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t pid = 0;
        const Clock::time_point start = Clock::now();
        const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (failed != 0) Fail(("cannot start " + program.argv[0]).c_str());

        std::optional<xcb_window_t> window;
        xcb_rectangle_t area{};
        std::optional<Clock::time_point> lastDrawn;
        bool burstOver = false;
        const Clock::time_point giveUp = start + std::chrono::seconds(30);
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now > giveUp) break;
            if (lastDrawn && now - *lastDrawn >= std::chrono::milliseconds(options.quietMs)) break;
            if (lastDrawn && !burstOver && now - *lastDrawn >= std::chrono::milliseconds(options.gapMs)) {
                burstOver = true;
                round.paint = Ms(*lastDrawn - start);
            }
            int wait = 50;
            if (lastDrawn) wait = std::clamp(static_cast<int>(options.gapMs - Ms(now - *lastDrawn)) + 1, 1, 50);
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&readable, 1, wait);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point at = Clock::now();
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY && !window) {
                    const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    const std::optional<std::uint32_t> owner = PidOf(mapped->window);
                    if (mapped->override_redirect == 0 && (!owner || *owner == static_cast<std::uint32_t>(pid))) {
                        window = mapped->window;
                        area = Geometry(mapped->window);
                        round.map = Ms(at - start);
                    }
                    if (options.trace)
                        std::printf("  %8.1f ms map 0x%x pid %d%s\n", Ms(at - start), mapped->window,
                                    owner ? static_cast<int>(*owner) : -1, window == mapped->window ? " (taken)" : "");
                } else if (type == XCB_CONFIGURE_NOTIFY && window) {
                    const auto* moved = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    if (moved->window == *window) area = {moved->x, moved->y, moved->width, moved->height};
                } else if (type == m_damageEvent) {
                    const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    const bool inside = window && Overlaps(drawn->area, area);
                    if (inside) {
                        lastDrawn = at;
                        round.still = Ms(at - start);
                    }
                    if (options.trace)
                        std::printf("  %8.1f ms drawn %dx%d+%d+%d%s\n", Ms(at - start), drawn->area.width,
                                    drawn->area.height, drawn->area.x, drawn->area.y, inside ? " (window)" : "");
                }
                free(event);
            }
        }
        if (lastDrawn && !burstOver) round.paint = Ms(*lastDrawn - start);
        End(pid, window);
        return round;
    }

private:
    [[noreturn]] static void Fail(const char* why) {
        std::fprintf(stderr, "startup_bench: %s\n", why);
        std::exit(1);
    }

    static bool Overlaps(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }

    std::optional<std::uint32_t> PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<std::uint32_t> pid;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    xcb_rectangle_t Geometry(xcb_window_t window) {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_rectangle_t area{};
        if (reply != nullptr) area = {reply->x, reply->y, reply->width, reply->height};
        free(reply);
        return area;
    }

    // Closes the program's window as the window system's close button does (WM_DELETE_WINDOW), so that it ends as a
    // user ends it and leaves nothing for the next round to wait on; SIGTERM after five seconds, SIGKILL after two
    // more. Then waits for its window to be gone, and for what the screen and the others redraw after it.
    void End(pid_t pid, std::optional<xcb_window_t> shown) {
        bool open = shown.has_value();
        const xcb_window_t window = shown.value_or(0);
        if (open) {
            xcb_client_message_event_t close{};
            close.response_type = XCB_CLIENT_MESSAGE;
            close.format = 32;
            close.window = window;
            close.type = m_protocolsAtom;
            close.data.data32[0] = m_deleteAtom;
            close.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
            xcb_flush(m_connection);
        }
        int status = 0;
        const auto waitFor = [&](int milliseconds) {
            for (int waited = 0; waited < milliseconds; waited += 10) {
                if (waitpid(pid, &status, WNOHANG) == pid) return true;
                usleep(10000);
            }
            return false;
        };
        if (!waitFor(open ? 5000 : 0)) {
            kill(pid, SIGTERM);
            if (!waitFor(2000)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
        while (open && Clock::now() < giveUp) {
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&readable, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window)
                    open = false;
                if (type == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window)
                    open = false;
                free(event);
            }
        }
        usleep(500000);
    }

    void Drain() {
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) free(event);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_protocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_deleteAtom = XCB_ATOM_NONE;
};

void PrintRound(const Program& program, int round, const Round& r) {
    const auto show = [](const std::optional<double>& ms) { return ms ? *ms : -1.0; };
    std::printf("round %2d  %-14s map %8.1f  paint %8.1f  still %8.1f ms\n", round, program.name.c_str(), show(r.map),
                show(r.paint), show(r.still));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    ScreenWatch watch;
    std::vector<std::vector<Round>> rounds(options.programs.size());
    // The first rounds bring the programs' files into the page cache and are not counted.
    for (int round = 1 - options.warmup; round <= options.rounds; ++round) {
        // Every other round in the opposite order, so that no program always follows the same one.
        for (std::size_t turn = 0; turn < options.programs.size(); ++turn) {
            const std::size_t p = round % 2 == 0 ? options.programs.size() - 1 - turn : turn;
            if (options.trace) std::printf("%s, round %d\n", options.programs[p].name.c_str(), round);
            const Round r = watch.Run(options.programs[p], options);
            PrintRound(options.programs[p], round, r);
            if (round >= 1) rounds[p].push_back(r);
        }
    }
    std::printf("\nmedians of %d rounds, ms from the start (ratio to %s)\n", options.rounds,
                options.programs.front().name.c_str());
    std::printf("%-16s %18s %18s %18s %18s %7s\n", "program", "map", "first paint", "still", "fastest paint", "missed");
    std::vector<double> base;
    for (std::size_t p = 0; p < options.programs.size(); ++p) {
        std::vector<double> map;
        std::vector<double> paint;
        std::vector<double> still;
        int missed = 0;
        for (const Round& r : rounds[p]) {
            if (!r.map || !r.paint || !r.still) {
                ++missed;
                continue;
            }
            map.push_back(*r.map);
            paint.push_back(*r.paint);
            still.push_back(*r.still);
        }
        const double fastest = paint.empty() ? 0 : *std::min_element(paint.begin(), paint.end());
        const std::vector<double> medians = {Median(map), Median(paint), Median(still), fastest};
        if (p == 0) base = medians;
        std::printf("%-16s", options.programs[p].name.c_str());
        for (std::size_t i = 0; i < medians.size(); ++i)
            std::printf(" %9.1f (%5.2fx)", medians[i], base[i] > 0 ? medians[i] / base[i] : 0.0);
        std::printf(" %7d\n", missed);
    }
    return 0;
}
