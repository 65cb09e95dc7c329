// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// Runs a built program as a child process for the tests that check a whole program.
namespace varkon::testsupport {

struct ChildRun {
    int status = -1; // the exit status; 128 + the signal number when a signal ended it; -1 when it did not start
    std::string out; // everything written to standard output
    std::string err; // everything written to standard error, unless it went to ChildOptions::errPath
};

struct ChildOptions {
    std::string stdinPath = "/dev/null"; // standard input is read from this file
    std::string outPath;                 // when set, standard output goes to this file and is not collected
    std::string
        errPath; // when set, standard error goes to this file (a pty's name gives a terminal) and is not collected
    std::vector<std::string> unsetNames; // environment variables removed for the child
    std::vector<std::string> setEntries; // "NAME=value" entries added for the child
    std::chrono::seconds timeout{60};    // the child is killed after this long
};

// A started child: what FinishChild needs to wait for it and collect its output.
struct ChildProcess {
    pid_t pid = -1; // -1 when it did not start
    std::string program;
    std::string outPath; // standard output's file when it is collected, else ""
    std::string errPath; // standard error's file when it is collected, else ""
};

// Starts program with args and returns at once; a start failure is a test failure.
ChildProcess StartChild(const std::string& program, const std::vector<std::string>& args,
                        const ChildOptions& options = {});

// Waits for a started child to end (killing it, as a test failure, after timeout) and collects what it wrote.
ChildRun FinishChild(const ChildProcess& child, std::chrono::milliseconds timeout);

// Runs program with args to its end and collects what it wrote; a start failure is a test failure.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});

} // namespace varkon::testsupport
