// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

// The window program's command line, read before the window is made, so that asking for help
// or the version, or a wrong call, needs no display: the same under both windows, each with its
// toolkit's own options.
namespace varkon::window {

// The window the command line starts: the Qt window takes Qt's standard options and their values; the
// Windows one takes "/?" as --help, as Windows programs do.
enum class StartToolkit { Qt, Windows };

// What the command line asks for.
struct StartCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error; // for UsageError: what is wrong, one line without the program's name
};

// The command of args (argv without the program's name): Help or Version for the first --help (or, for Windows, "/?") or --version; UsageError for any other option or argument that is not one of the toolkit's standard options (with its value); Run otherwise.
StartCommand ParseStartCommand(std::span<const std::string_view> args, StartToolkit toolkit);

// The text of --help for the toolkit's window, ending in a newline.
std::string_view StartUsageText(StartToolkit toolkit) noexcept;

// The line of --version, ending in a newline.
std::string VersionLine();

// The line a wrong call writes, ending in a newline: the program's name, what is wrong and where help is.
std::string UsageErrorLine(const StartCommand& command);

} // namespace varkon::window
