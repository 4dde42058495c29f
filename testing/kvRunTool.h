#pragma once

// Runs a command-line tool from a test with a fixed argument vector (never a
// shell) and gives back what it wrote to its standard output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

// The tool's standard output; exitStatus gets its exit status (-1 when it
// could not be started or did not exit normally). Its standard error is the
// test's.
inline std::string RunTool(const std::vector<std::string>& args, int& exitStatus) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        exitStatus = -1;
    }
    ::close(out[0]);
    return output;
}

// The same when only the output matters; a failed run gives "".
inline std::string RunTool(const std::vector<std::string>& args) {
    int exitStatus = 0;
    std::string output = RunTool(args, exitStatus);
    return exitStatus == 0 ? output : std::string();
}

} // namespace kvtest
