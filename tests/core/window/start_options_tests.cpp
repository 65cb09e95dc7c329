// SPDX-License-Identifier: MIT
// The window program's command line under each toolkit: the Windows window takes "/?" as
// --help and no Qt option; the Qt window takes Qt's options and no "/?".
#include "core/window/start_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using varkon::window::StartCommand;
using varkon::window::StartToolkit;
using Action = StartCommand::Action;

// One command line without the program's name. The error is the exact message without the
// program's prefix, and it stays empty in the cases that end in Run, Help or Version.
struct ParseCase {
    const char* label;
    StartToolkit toolkit;
    std::vector<std::string_view> args;
    Action action;
    std::string error;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.label;
}

class StartOptionsTest : public ::testing::TestWithParam<ParseCase> {};

// The error is compared in successful cases too, so a command that runs or shows help must not
// carry a leftover message.
TEST_P(StartOptionsTest, Parses) {
    const StartCommand command = varkon::window::ParseStartCommand(GetParam().args, GetParam().toolkit);
    EXPECT_EQ(command.action, GetParam().action);
    EXPECT_EQ(command.error, GetParam().error);
}

constexpr StartToolkit kWindows = StartToolkit::Windows;
constexpr StartToolkit kQt = StartToolkit::Qt;

// Arguments are judged from left to right and the first one that decides wins: "--help --bogus" is
// Help, "--bogus --help" is an error. A Qt option that needs a value takes the next argument
// whatever it looks like, so "--help" after "-qwindowtitle" is a title and the window runs. As the
// last argument "-platform" has nothing to take and fails. "-reverse" is a flag, so "-reverse=1"
// is unknown. A lone "-" counts as an argument, not an option.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartOptionsTest,
    ::testing::Values(
        ParseCase{"WindowsNone", kWindows, {}, Action::Run, ""},
        ParseCase{"WindowsSlashQuestion", kWindows, {"/?"}, Action::Help, ""},
        ParseCase{"WindowsHelp", kWindows, {"--help"}, Action::Help, ""},
        ParseCase{"WindowsVersion", kWindows, {"--version"}, Action::Version, ""},
        ParseCase{"WindowsShortHelpIsUnknown", kWindows, {"-h"}, Action::UsageError, "unknown option '-h'"},
        ParseCase{"WindowsOtherSlashOption", kWindows, {"/x", "/?"}, Action::UsageError, "unknown option '/x'"},
        ParseCase{"WindowsTakesNoQtOption",
                  kWindows,
                  {"-platform", "offscreen"},
                  Action::UsageError,
                  "unknown option '-platform'"},
        ParseCase{
            "WindowsArgument", kWindows, {"players.txt"}, Action::UsageError, "unexpected argument 'players.txt'"},
        ParseCase{"QtTakesNoSlashQuestion", kQt, {"/?"}, Action::UsageError, "unexpected argument '/?'"},
        ParseCase{"QtNone", kQt, {}, Action::Run, ""},
        ParseCase{"QtPlatform", kQt, {"-platform", "offscreen"}, Action::Run, ""},
        ParseCase{"QtOptionWithTwoDashesAndAttachedValue", kQt, {"--platform=offscreen"}, Action::Run, ""},
        ParseCase{"QtStyleSheetAndFlag", kQt, {"-stylesheet=dark.qss", "-reverse"}, Action::Run, ""},
        ParseCase{"QtValueThatLooksLikeOurs", kQt, {"-qwindowtitle", "--help"}, Action::Run, ""},
        ParseCase{"QtHelp", kQt, {"--help"}, Action::Help, ""},
        ParseCase{"QtVersionAfterQtOption", kQt, {"-style", "fusion", "--version"}, Action::Version, ""},
        ParseCase{"QtFirstOfHelpAndWrongWins", kQt, {"--help", "--bogus"}, Action::Help, ""},
        ParseCase{"QtUnknown", kQt, {"--bogus", "--help"}, Action::UsageError, "unknown option '--bogus'"},
        ParseCase{"QtShortHelpIsUnknown", kQt, {"-h"}, Action::UsageError, "unknown option '-h'"},
        ParseCase{"QtFlagWithValue", kQt, {"-reverse=1"}, Action::UsageError, "unknown option '-reverse=1'"},
        ParseCase{"QtOptionWithoutValue", kQt, {"-platform"}, Action::UsageError, "option '-platform' needs a value"},
        ParseCase{"QtArgument", kQt, {"players.txt"}, Action::UsageError, "unexpected argument 'players.txt'"},
        ParseCase{"QtDash", kQt, {"-"}, Action::UsageError, "unexpected argument '-'"}),
    [](const auto& info) { return std::string(info.param.label); });

// Pins the text that users and scripts see, with the line break at its end.
TEST(StartOptions, AnswerLines) {
    EXPECT_EQ(varkon::window::VersionLine(), "varkon-status " VARKON_VERSION "\n");
    // The command is filled by position, action first and then error, so the order of these two
    // members matters here.
    EXPECT_EQ(varkon::window::UsageErrorLine({Action::UsageError, "unknown option '-h'"}),
              "varkon-status: unknown option '-h' (see varkon-status --help)\n");
    // Compares just the first line, which leaves the option descriptions below it free to change.
    EXPECT_TRUE(
        varkon::window::StartUsageText(kWindows).starts_with("Usage: varkon-status [--help | /? | --version]\n"));
}

} // namespace
