// SPDX-License-Identifier: MIT
#include "core/window/start_options.h"

#include <algorithm>
#include <array>
#include <string>

namespace varkon::window {
namespace {

// The standard options that Qt takes out of the command line itself (QGuiApplication,
// QApplication, the X11 platform); Qt accepts each with one dash or two.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {"platform",
                                                                  "platformpluginpath",
                                                                  "platformtheme",
                                                                  "plugin",
                                                                  "qwindowgeometry",
                                                                  "qwindowicon",
                                                                  "qwindowtitle",
                                                                  "session",
                                                                  "display",
                                                                  "geometry",
                                                                  "title",
                                                                  "icon",
                                                                  "name",
                                                                  "style",
                                                                  "stylesheet"};
// These take no value, so the argument after one of them is parsed on its own.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "qmljsdebugger"};

// Compares whole names and respects case: "Style" or "styles" does not match "style".
bool Holds(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

StartCommand UsageError(std::string error) {
    return {StartCommand::Action::UsageError, std::move(error)};
}

} // namespace

// Goes through the arguments from left to right and returns at the first one that decides the
// outcome, so an unknown option before --help gives UsageError and one after it is never looked
// at. Qt's own options are only stepped over; their values are not checked or kept.
StartCommand ParseStartCommand(std::span<const std::string_view> args, StartToolkit toolkit) {
    const bool qt = toolkit == StartToolkit::Qt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Must come before the test for a leading slash, which would otherwise report "/?" as an
        // unknown option.
        if (arg == "--help" || (!qt && arg == "/?")) return {StartCommand::Action::Help, {}};
        if (arg == "--version") return {StartCommand::Action::Version, {}};
        // A lone "/" has no option name and falls through to the unexpected argument below, as
        // does any argument with a leading slash under Qt.
        if (!qt && arg.size() > 1 && arg.starts_with("/"))
            return UsageError("unknown option '" + std::string(arg) + "'");
        // A bare "-" or "--" names no option, so both count as stray arguments.
        if (!arg.starts_with("-") || arg == "-" || arg == "--")
            return UsageError("unexpected argument '" + std::string(arg) + "'");
        // Strips one dash or two, so "-style" and "--style" both become "style".
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool attached = equals != std::string_view::npos;
        // Without '=' equals is npos, and substr then keeps the whole name; "style=fusion" is cut
        // to "style".
        name = name.substr(0, equals);
        // For the Windows window, help and version were the only options, so whatever still starts
        // with a dash is unknown.
        if (!qt) return UsageError("unknown option '" + std::string(arg) + "'");
        if (Holds(kQtOptionsWithValue, name)) {
            // In "-platform=xcb" the value is part of this argument, so the next one must not be
            // skipped.
            if (attached) continue;
            if (i + 1 == args.size()) return UsageError("option '" + std::string(arg) + "' needs a value");
            // Skips the value unseen, whatever it looks like: in "-title --help" the second
            // argument is the title and not a request for help.
            ++i;
            continue;
        }
        // A flag with '=' attached, such as "-reverse=1", is refused; qmljsdebugger alone is
        // accepted both with and without a value.
        if (Holds(kQtFlags, name) && (!attached || name == "qmljsdebugger")) continue;
        return UsageError("unknown option '" + std::string(arg) + "'");
    }
    // The default StartCommand is Run with an empty error, also the result for no arguments at
    // all.
    return {};
}

std::string_view StartUsageText(StartToolkit toolkit) noexcept {
    // Both texts are string literals, which live as long as the program, so the returned view
    // never dangles.
    if (toolkit == StartToolkit::Windows)
        return "Usage: varkon-status [--help | /? | --version]\n"
               "Opens the window that shows who is playing on the Varkon game server; F5 fetches\n"
               "the player list from the status server (set VARKON_STATUS_SERVER=HOST[:PORT] names\n"
               "another server).\n"
               "Exit status: 0 the window was closed, 2 a wrong call or an invalid\n"
               "VARKON_STATUS_SERVER.\n"
               "\n"
               "Options:\n"
               "  --help, /?   show this text\n"
               "  --version    show the program's name and version\n";
    return "Usage: varkon-status [QT-OPTION...]\n"
           "Opens the window that shows who is playing on the Varkon game server; F5 fetches\n"
           "the player list from the status server (VARKON_STATUS_SERVER=HOST[:PORT] names\n"
           "another server).\n"
           "Exit status: 0 the window was closed, 2 a wrong call or an invalid\n"
           "VARKON_STATUS_SERVER.\n"
           "\n"
           "Options:\n"
           "  --help       show this text\n"
           "  --version    show the program's name and version\n"
           "The standard options of Qt programs are understood, such as -platform NAME,\n"
           "-style NAME, -stylesheet FILE and -reverse.\n";
}

std::string VersionLine() {
    // VARKON_VERSION must be a macro that expands to a string literal, since it is joined to its
    // neighbours at compile time.
    return "varkon-status " VARKON_VERSION "\n";
}

// Expects a command whose action is UsageError; for the other actions ParseStartCommand leaves
// error empty and the line would name no reason.
std::string UsageErrorLine(const StartCommand& command) {
    return "varkon-status: " + command.error + " (see varkon-status --help)\n";
}

} // namespace varkon::window
