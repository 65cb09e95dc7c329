// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

// The window program's command line, read before the display is opened, so that asking
// for help or the version, or a wrong call, needs no display.
namespace varkon::app {

// What the command line asks for.
struct StartCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error; // for UsageError: what is wrong, one line without the program's name
};

// The command of args (argv without the program's name): Help or Version for the first --help or --version; UsageError for any other option or argument that is not one of Qt's standard options (with its value); Run otherwise.
StartCommand ParseStartCommand(std::span<const std::string_view> args);

// The text of --help, ending in a newline.
std::string_view StartUsageText() noexcept;

} // namespace varkon::app
