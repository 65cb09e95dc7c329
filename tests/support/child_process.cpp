// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn, its output going to files, then waits for it and reads those
// files back. With files instead of pipes, a child that writes a lot never blocks on a reader, so
// the parent can wait first and read afterwards. StartChild passes the pid and the paths to
// collect to FinishChild, which reaps the child and removes those files, so each child is to be
// finished once.
extern char** environ;

namespace varkon::testsupport {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Compares the whole name up to the '=': LANG matches "LANG=C" but not "LANGUAGE=de", where a U
// follows the name.
bool Unset(const std::string& entry, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return true;
    return false;
}

} // namespace

ChildProcess StartChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options) {
    // The process id keeps test programs running side by side apart, and the counter keeps
    // children of one program apart.
    static std::atomic<int> counter{0};
    const std::string base =
        ::testing::TempDir() + "varkon-child-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const std::string outPath = options.outPath.empty() ? base + ".out" : options.outPath;
    const std::string errFile = options.errPath.empty() ? base + ".err" : options.errPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!Unset(*entry, options.unsetNames)) environment.emplace_back(*entry);
    // Entries are appended, not replaced. To override an inherited variable, name it in unsetNames
    // too, or the child gets both entries.
    environment.insert(environment.end(), options.setEntries.begin(), options.setEntries.end());
    std::vector<char*> envp;
    // Pointers are taken only when the vector is complete, as growing it could move the strings.
    // The strings must live until posix_spawn returns.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = program;
    std::vector<std::string> argStrings(args);
    std::vector<char*> argv{binary.data()};
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildProcess child;
    child.program = program;
    // An empty path tells FinishChild that the caller owns the file, which is then neither read
    // nor removed.
    child.outPath = options.outPath.empty() ? outPath : std::string();
    child.errPath = options.errPath.empty() ? errFile : std::string();
    const int spawned = posix_spawn(&child.pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        child.pid = -1;
    }
    return child;
}

ChildRun FinishChild(const ChildProcess& child, std::chrono::milliseconds timeout) {
    ChildRun run;
    if (child.pid < 0) return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pid_t waited;
    // With WNOHANG a result of 0 means still running, which leaves room to check the deadline
    // between polls.
    while ((waited = ::waitpid(child.pid, &status, WNOHANG)) == 0 || (waited < 0 && errno == EINTR)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << child.program << " still ran after " << timeout.count() << " ms";
            ::kill(child.pid, SIGKILL);
            // The blocking wait reaps the killed child and fills status, which gives 128 + 9 = 137
            // below.
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!child.outPath.empty()) {
        run.out = ReadFile(child.outPath);
        std::remove(child.outPath.c_str());
    }
    if (!child.errPath.empty()) {
        run.err = ReadFile(child.errPath);
        std::remove(child.errPath.c_str());
    }
    return run;
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options) {
    return FinishChild(StartChild(program, args, options), options.timeout);
}

} // namespace varkon::testsupport
