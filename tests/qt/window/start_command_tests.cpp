// SPDX-License-Identifier: MIT
// varkon-status run with its command line: help, the version and a wrong call are answered
// without a display; Qt's own options pass to Qt.
#include "child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct RunCase {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string out; // the whole standard output, or its first line when it ends in "..."
    std::string err;
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.label;
}

class StartProgramTest : public ::testing::TestWithParam<RunCase> {};

// Without any display: were the window opened, Qt would end the program with an abort.
TEST_P(StartProgramTest, AnswersWithoutADisplay) {
    varkon::testsupport::ChildOptions options;
    options.unsetNames = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.setEntries = {"VARKON_STATUS_SERVER=not a server"};
    options.timeout = std::chrono::seconds(20);
    const varkon::testsupport::ChildRun run =
        varkon::testsupport::RunChild(VARKON_STATUS_PROGRAM, GetParam().args, options);
    EXPECT_EQ(run.status, GetParam().status);
    const std::string& out = GetParam().out;
    if (out.ends_with("..."))
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), out.substr(0, out.size() - 3));
    else
        EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Program, StartProgramTest,
    ::testing::Values(
        RunCase{"Help", {"--help"}, 0, "Usage: varkon-status [QT-OPTION...]...", ""},
        RunCase{"Version", {"--version"}, 0, "varkon-status " VARKON_VERSION "\n", ""},
        RunCase{"VersionAfterQtOption", {"-style", "fusion", "--version"}, 0, "varkon-status " VARKON_VERSION "\n", ""},
        RunCase{"UnknownOption",
                {"--bogus"},
                2,
                "",
                "varkon-status: unknown option '--bogus' (see varkon-status --help)\n"},
        RunCase{"Argument",
                {"players.txt"},
                2,
                "",
                "varkon-status: unexpected argument 'players.txt' (see varkon-status --help)\n"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
