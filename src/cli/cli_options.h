// SPDX-License-Identifier: MIT
#pragma once

#include "core/list/list_rules.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The command line of varkon-players: what to read, which rows to show, in which order and format.
namespace varkon::cli {

enum class OutputFormat { Tsv, Json };

struct Options {
    std::optional<std::string> pagePath; // a raw response file, "-" for standard input; none when not given
    list::NameFilter filter;             // the filter as the list applies it; empty keeps every player
    int sortColumn = -1;                 // 0-4, or -1 for page order
    OutputFormat format = OutputFormat::Tsv;
    int timeoutSeconds = 30;                // the longest wait in one stage of a fetch; 0 waits forever
    int watchSeconds = 0;                   // > 0: fetch again every this many seconds and print who came and who left
    long long count = 0;                    // > 0: a watch ends after this many fetches
    std::optional<std::string> friendsPath; // --friends: only the friends listed there ("" for the windows' file)
};

// The bounds of the numeric options.
inline constexpr int kMaxSeconds = 86400;
inline constexpr long long kMaxCount = 1000000000;

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    Options options;
    std::string error; // what is wrong with the call, for UsageError
};

// How the system's programs are asked for help and what their help speaks of: POSIX (signals, grep) or Windows
// ("/?" and "-h" too; Ctrl+C and Ctrl+Break, findstr, cmd's code page).
enum class HelpStyle { Posix, Windows };
#if defined(_WIN32)
inline constexpr HelpStyle kSystemHelpStyle = HelpStyle::Windows;
#else
inline constexpr HelpStyle kSystemHelpStyle = HelpStyle::Posix;
#endif

// Reads the arguments after the program name; "--opt VALUE" and "--opt=VALUE" both work, a later option overrides an earlier one, "--help" (with the Windows style also "-h" and "/?") and "--version" win at once.
CommandLine ParseCommandLine(std::span<const std::string_view> args, HelpStyle style = kSystemHelpStyle);

// The column for a --sort value: "0"-"4" or name, karma, kills, fame, guild; nullopt for anything else.
std::optional<int> SortColumnOf(std::string_view value) noexcept;

// The usage text in the style's words, several lines each ending with LF.
std::string_view UsageText(HelpStyle style = kSystemHelpStyle);

} // namespace varkon::cli
