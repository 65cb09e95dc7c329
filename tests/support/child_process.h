#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a built program as a child process for the tests that check a whole program.
namespace varkon::testsupport {

struct ChildRun {
    int status = -1;  // the exit status; 128 + the signal number when a signal ended it; -1 when it did not start
    std::string out;  // everything written to standard output
    std::string err;  // everything written to standard error, unless it went to ChildOptions::errPath
};

struct ChildOptions {
    std::string stdinPath = "/dev/null";     // standard input is read from this file
    std::string errPath;                     // when set, standard error goes to this file (a pty's name gives a terminal) and is not collected
    std::vector<std::string> unsetNames;     // environment variables removed for the child
    std::vector<std::string> setEntries;     // "NAME=value" entries added for the child
    std::chrono::seconds timeout{60};        // the child is killed after this long
};

// Runs program with args to its end and collects what it wrote; a start failure is a test failure.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});

} // namespace varkon::testsupport
