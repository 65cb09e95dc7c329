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

extern char** environ;

namespace varkon::testsupport {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool Unset(const std::string& entry, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return true;
    return false;
}

} // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options)
{
    static std::atomic<int> counter{0};
    const std::string base = ::testing::TempDir() + "varkon-child-" + std::to_string(::getpid()) + "-"
        + std::to_string(counter++);
    const std::string outPath = base + ".out";
    const std::string errFile = options.errPath.empty() ? base + ".err" : options.errPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!Unset(*entry, options.unsetNames))
            environment.emplace_back(*entry);
    environment.insert(environment.end(), options.setEntries.begin(), options.setEntries.end());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = program;
    std::vector<std::string> argStrings(args);
    std::vector<char*> argv{binary.data()};
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 || (waited < 0 && errno == EINTR)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << program << " still ran after " << options.timeout.count() << " s";
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile(outPath);
    std::remove(outPath.c_str());
    if (options.errPath.empty()) {
        run.err = ReadFile(errFile);
        std::remove(errFile.c_str());
    }
    return run;
}

} // namespace varkon::testsupport
